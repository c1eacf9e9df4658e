// The animator's evaluation: rest pose, layered poses, the listener's goals, then the limbs.
#include "platform/animator.h"

#include <algorithm>

#include "platform/component_registry.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/two_bone_ik.h"

namespace engine {

void PoseBone::Describe(FieldTable<PoseBone>& fields) {
  fields.field("bone", &PoseBone::bone).field("rotation", &PoseBone::rotation);
}
void AnimatorPose::Describe(FieldTable<AnimatorPose>& fields) {
  fields.field("name", &AnimatorPose::name)
      .field("parameter", &AnimatorPose::parameter)
      .field("from", &AnimatorPose::from)
      .field("to", &AnimatorPose::to)
      .field("bones", &AnimatorPose::bones);
}
void IKLimb::Describe(FieldTable<IKLimb>& fields) {
  fields.field("upper", &IKLimb::upper).field("lower", &IKLimb::lower).field("end", &IKLimb::end);
}

void Animator::Describe(FieldTable<Animator>& fields) {
  fields.field("poses", &Animator::poses)
      .field("leftFoot", &Animator::leftFoot)
      .field("rightFoot", &Animator::rightFoot)
      .field("leftHand", &Animator::leftHand)
      .field("rightHand", &Animator::rightHand)
      .field("blendTime", &Animator::blendTime);
}

int Animator::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::SetFloat(std::string_view name, float value) {
  int i = FindParameter(name);
  if (i < 0) {
    parameters_.push_back({std::string(name), value});
    return;
  }
  parameters_[static_cast<size_t>(i)].value = value;
}

float Animator::GetFloat(std::string_view name) const {
  int i = FindParameter(name);
  return i < 0 ? 0.0f : parameters_[static_cast<size_t>(i)].value;
}

float Animator::PoseWeight(std::string_view pose) const {
  for (size_t i = 0; i < poses.size() && i < state_.size(); ++i)
    if (poses[i].name == pose) return state_[i].weight;
  return -1.0f;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& position) { goals_[Index(goal)].position = position; }
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& rotation) { goals_[Index(goal)].rotation = rotation; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  goals_[Index(goal)].positionWeight = mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  goals_[Index(goal)].rotationWeight = mathf::Clamp01(weight);
}

const IKLimb& Animator::Limb(AvatarIKGoal goal) const {
  switch (goal) {
    case AvatarIKGoal::LeftFoot:
      return leftFoot;
    case AvatarIKGoal::RightFoot:
      return rightFoot;
    case AvatarIKGoal::LeftHand:
      return leftHand;
    case AvatarIKGoal::RightHand:
      break;
  }
  return rightHand;
}

void Animator::AddRest(Transform* bone) {
  if (!bone) return;
  for (const RestBone& r : rest_)
    if (r.bone == bone) return;
  rest_.push_back({bone, bone, bone->localPosition(), bone->localRotation()});
}

// The rest pose is what the bones hold now: the model's pose as built, before anything moved it. Bones
// with a body are kept too, so a ragdoll's limbs come back to the model's proportions.
void Animator::Awake() {
  for (const AnimatorPose& p : poses)
    for (const PoseBone& b : p.bones) AddRest(b.bone.get());
  for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    const IKLimb& l = Limb(g);
    AddRest(l.upper.get());
    AddRest(l.lower.get());
    AddRest(l.end.get());
  }
  std::vector<Transform*> stack(transform().children().begin(), transform().children().end());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().GetComponent<Rigidbody>()) AddRest(t);
    stack.insert(stack.end(), t->children().begin(), t->children().end());
  }
  state_.assign(poses.size(), PoseState{});
  for (size_t i = 0; i < poses.size(); ++i)
    for (const PoseBone& b : poses[i].bones) state_[i].rotations.push_back(mathf::Euler(b.rotation));
}

void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

void Animator::Evaluate(float dt) {
  for (const RestBone& r : rest_) {
    if (!r.alive) continue;
    r.bone->setLocalPosition(r.position);
    r.bone->setLocalRotation(r.rotation);
  }
  float rate = blendTime > 0.0f ? dt / blendTime : 1.0f;
  for (size_t i = 0; i < poses.size() && i < state_.size(); ++i) {
    const AnimatorPose& p = poses[i];
    PoseState& s = state_[i];
    if (s.parameter < 0) s.parameter = FindParameter(p.parameter);
    float value = s.parameter < 0 ? 0.0f : parameters_[static_cast<size_t>(s.parameter)].value;
    float wanted = p.to == p.from ? 0.0f : mathf::Clamp01((value - p.from) / (p.to - p.from));
    s.weight = mathf::MoveTowards(s.weight, wanted, rate);
    if (s.weight <= 0.0f) continue;
    for (size_t b = 0; b < p.bones.size(); ++b) {
      Transform* bone = p.bones[b].bone.get();
      if (!bone) continue;
      bone->setLocalRotation(s.weight >= 1.0f ? s.rotations[b] : mathf::Slerp(bone->localRotation(), s.rotations[b], s.weight));
    }
  }
  if (listener_) listener_->OnAnimatorIK(0);
  // Hands usually share one parent bone and feet another: each parent's world pose is walked up once.
  Transform* knownParent[2] = {nullptr, nullptr};
  Vec3 parentPosition[2];
  Quat parentRotation[2];
  for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    const IKLimb& l = Limb(g);
    Transform *upper = l.upper.get(), *lower = l.lower.get(), *end = l.end.get();
    if (!upper || !lower || !end) continue;
    const Goal& goal = goals_[Index(g)];
    if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
    Transform* parent = upper->parent();
    int slot = knownParent[0] == parent ? 0 : (knownParent[1] == parent ? 1 : -1);
    if (slot < 0) {
      slot = knownParent[0] ? 1 : 0;
      knownParent[slot] = parent;
      parentPosition[slot] = parent ? parent->position() : Vec3(0.0f);
      parentRotation[slot] = parent ? parent->rotation() : Quat(1, 0, 0, 0);
    }
    SolveTwoBoneIK(parentPosition[slot], parentRotation[slot], *upper, *lower, *end, goal.position,
                   goal.positionWeight, goal.rotation, goal.rotationWeight);
  }
}

}  // namespace engine
