// Animator: a character's pose from named parameters, and an IK pass per limb. Every frame it puts the
// bones back in their rest pose (the template's pose: for a rider, seated on the bike), layers each
// animator pose over it by the weight its parameter gives, lets an IK listener set goals, then bends each
// limb towards its goal with two-bone IK. A pose that names a bone the model lacks is refused as data.
//
//   {"type": "Animator", "poses": [{"name": "LeanRight", "parameter": "right", "from": 0, "to": 1,
//     "bones": [{"bone": "Hips/Spine", "rotation": [0, 0, -20]}]}],
//    "rightHand": {"upper": "Hips/Spine/UpperArm.R", "lower": ".../LowerArm.R", "end": ".../Hand.R"}}
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct PoseBone {
  Ref<Transform> bone;
  Vec3 rotation{0.0f};  // the bone's local rotation in this pose (Euler degrees)
  static void Describe(FieldTable<PoseBone>& fields);
};

// A pose laid over the rest pose with weight clamp01((parameter - from) / (to - from)); a bool parameter
// reads 0 or 1. from > to makes a pose that grows as the parameter falls.
struct AnimatorPose {
  std::string name;
  std::string parameter;
  float from = 0.0f, to = 1.0f;
  std::vector<PoseBone> bones;
  static void Describe(FieldTable<AnimatorPose>& fields);
};

// A limb as IK bends it: upper bone, lower bone, and the bone at its end (hand, foot).
struct IKLimb {
  Ref<Transform> upper, lower, end;
  static void Describe(FieldTable<IKLimb>& fields);
};

// Told once per evaluation, after the poses and before the limbs bend, to set the goals for this frame.
class AnimatorIKListener {
 public:
  virtual ~AnimatorIKListener() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Component {
 public:
  static void Describe(FieldTable<Animator>& fields);  // for scene data and cloning
  std::vector<AnimatorPose> poses;
  IKLimb leftFoot, rightFoot, leftHand, rightHand;
  float blendTime = 0.2f;  // s for a pose's weight to go from 0 to 1

  void SetFloat(std::string_view name, float value);
  void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
  // The weight a pose is shown with now (0..1); -1 for a pose the animator does not have.
  float PoseWeight(std::string_view pose) const;

  // Goals in world space. Weights are clamped to 0..1 (a weight of 50 is full weight).
  void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
  void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].rotationWeight; }
  Vec3 GetIKPosition(AvatarIKGoal goal) const { return goals_[Index(goal)].position; }

  // The listener must outlive its registration (a component clears it in OnDestroy).
  void SetIKListener(AnimatorIKListener* listener) { listener_ = listener; }

  // One evaluation of dt seconds: rest pose, poses, IK. LateUpdate runs it with the frame step.
  void Evaluate(float dt);

  void Awake() override;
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
    Quat rotation;
  };
  struct PoseState {
    float weight = 0.0f;
    int parameter = -1;  // index into parameters_, found on first use
    std::vector<Quat> rotations;
  };
  static size_t Index(AvatarIKGoal goal) { return static_cast<size_t>(goal); }
  int FindParameter(std::string_view name) const;
  void AddRest(Transform* bone);
  const IKLimb& Limb(AvatarIKGoal goal) const;

  std::vector<Parameter> parameters_;
  std::vector<RestBone> rest_;
  std::vector<PoseState> state_;
  std::array<Goal, 4> goals_{};
  AnimatorIKListener* listener_ = nullptr;
};

}  // namespace engine
