// CharacterJoint: a ball joint with swing and twist limits between the body on its own object and a
// connected body, as ragdoll limbs are joined. The joint sits at its object's origin. It only holds while
// both bodies are simulated: the rest pose of its limits is the pose the two bodies had when they last
// both became simulated, so a ragdoll thrown from any animated pose keeps that pose as its neutral one.
#pragma once

#include "platform/physics.h"

namespace engine {

namespace physics_detail {
struct JointData;
}

class CharacterJoint : public Component {
 public:
  static void Describe(FieldTable<CharacterJoint>& fields);  // for scene data and cloning
  CharacterJoint();
  ~CharacterJoint() override;

  Ref<Rigidbody> connectedBody;  // the parent limb
  float swingLimit = 45.0f;      // degrees each way about the two axes across the limb
  float twistLimit = 20.0f;      // degrees each way about the limb

  // True while the joint holds its two bodies (both simulated and in the world).
  bool isActive() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::JointData> data_;
};

}  // namespace engine
