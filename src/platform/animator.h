// Animator: a character's clips weighted by named parameters, and an IK pass per limb. It plays a base
// clip on the Animation's first layer (for a rider: "Ride", seated) and each of its layers' clips above
// it, with the weight its parameter gives, eased over blendTime. After the Animation writes the clips to
// the bones, the animator (a pose modifier) lets an IK listener set goals and bends each limb towards its
// goal with two-bone IK. Switching the animator off switches its Animation off too, so a ragdoll owns
// the bones until the animator is back.
//
//   {"type": "Animator", "layers": [{"clip": "LeanRight", "parameter": "right", "from": 0, "to": 1}],
//    "rightHand": {"upper": "Root/Hips/.../UpperArm.R", "lower": ".../LowerArm.R", "end": ".../Hand.R"}}
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/animator_poses.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/two_bone_ik_lanes.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// A clip laid over the base clip with weight clamp01((parameter - from) / (to - from)); a bool parameter
// reads 0 or 1. from > to makes a layer that grows as the parameter falls.
struct AnimatorLayer {
  std::string clip;
  std::string parameter;
  float from = 0.0f, to = 1.0f;
  static void Describe(FieldTable<AnimatorLayer>& fields);
};

// A limb as IK bends it: upper bone, lower bone, and the bone at its end (hand, foot).
struct IKLimb {
  Ref<Transform> upper, lower, end;
  static void Describe(FieldTable<IKLimb>& fields);
};

// Told once per evaluation, after the clips and before the limbs bend, to set the goals for this frame.
class AnimatorIKListener {
 public:
  virtual ~AnimatorIKListener() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Component, public PoseModifier {
 public:
  static void Describe(FieldTable<Animator>& fields);  // for scene data and cloning
  std::vector<AnimatorLayer> layers;  // at most Animation::kLayers - 1, above the base clip
  IKLimb leftFoot, rightFoot, leftHand, rightHand;
  float blendTime = 0.2f;  // s for a layer's weight to go from 0 to 1

  void SetFloat(std::string_view name, float value);
  void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  // A parameter's id (made, at 0, if it is new), for code that sets it every step without the name search.
  int ParameterId(std::string_view name);
  void SetFloat(int id, float value);  // an id this animator gave; others are ignored
  void SetBool(int id, bool value) { SetFloat(id, value ? 1.0f : 0.0f); }
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
  // The weight a layer's clip is shown with now (0..1); -1 for a clip the animator has no layer for.
  float LayerWeight(std::string_view clip) const;

  // Goals in world space. Weights are clamped to 0..1 (a weight of 50 is full weight).
  // Inline: the listener sets every goal of every limb each frame.
  void SetIKPosition(AvatarIKGoal goal, const Vec3& position) { goals_[Index(goal)].position = position; }
  void SetIKRotation(AvatarIKGoal goal, const Quat& rotation) { goals_[Index(goal)].rotation = rotation; }
  void SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[Index(goal)].positionWeight = mathf::Clamp01(weight);
  }
  void SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[Index(goal)].rotationWeight = mathf::Clamp01(weight);
  }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].rotationWeight; }
  Vec3 GetIKPosition(AvatarIKGoal goal) const { return goals_[Index(goal)].position; }

  // The listener must outlive its registration (a component clears it in OnDestroy).
  void SetIKListener(AnimatorIKListener* listener) { listener_ = listener; }

  // Eases the layers' weights by dt seconds and hands them to the Animation. LateUpdate runs it with the
  // frame step, before the Animate phase plays the clips.
  void Evaluate(float dt);
  // The IK pass: the listener's goals, then the limbs. The Animation calls it after writing the clips.
  void ModifyPose(Animation& animation) override;
  // A transform's world pose, for the listener during the IK pass: composed with the ancestors the limbs
  // share (an IK point on the bike shares the bike's with the seated rider), each once per pass.
  // Inline: the listener asks for every IK point each frame.
  void WorldPoseOf(Transform& t, Vec3& position, Quat& rotation) {
    const AnimatorPoses::Pose w = poses_.Of(&t);
    position = w.position;
    rotation = w.rotation;
  }
  Animation* animation() const { return animation_.get(); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Goal {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float positionWeight = 0.0f, rotationWeight = 0.0f;
  };
  struct Parameter {
    std::string name;
    float value = 0.0f;
  };
  struct RestBone {
    Transform* bone;
    Ref<Transform> alive;
    Vec3 position;
  };
  struct LayerState {
    float weight = 0.0f;
    int parameter = -1;  // index into parameters_, found on first use
  };
  static size_t Index(AvatarIKGoal goal) { return static_cast<size_t>(goal); }
  int FindParameter(std::string_view name) const;
  const IKLimb& Limb(AvatarIKGoal goal) const;

  Ref<Animation> animation_;
  std::vector<Parameter> parameters_;
  std::vector<RestBone> rest_;
  std::vector<const RestBone*> restAlive_;  // those whose bone was alive at restAt_
  std::uint64_t restAt_ = ~std::uint64_t{0};  // Object::destroyedCount() then
  std::vector<LayerState> state_;
  std::array<Goal, 4> goals_{};
  AnimatorIKListener* listener_ = nullptr;
  AnimatorPoses poses_;  // the world poses this IK pass composed
  std::array<TwoBoneIKLimb, 4> limbs_{};               // the pass's limbs, one a lane
  std::array<const Transform*, 12> sharingChecked_{};  // the last pass's limbs' bones, three a limb
  bool limbsShareBones_ = false;                      // whether those share any
};

}  // namespace engine
