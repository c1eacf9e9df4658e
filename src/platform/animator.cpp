// The animator's evaluation: layer weights for the clips, then the listener's goals and the limbs.
#include "platform/animator.h"

#include <algorithm>

#include "platform/component_registry.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/two_bone_ik.h"
#include "platform/two_bone_ik_lanes.h"

namespace engine {

void AnimatorLayer::Describe(FieldTable<AnimatorLayer>& fields) {
  fields.field("clip", &AnimatorLayer::clip)
      .field("parameter", &AnimatorLayer::parameter)
      .field("from", &AnimatorLayer::from)
      .field("to", &AnimatorLayer::to);
}
void IKLimb::Describe(FieldTable<IKLimb>& fields) {
  fields.field("upper", &IKLimb::upper).field("lower", &IKLimb::lower).field("end", &IKLimb::end);
}

void Animator::Describe(FieldTable<Animator>& fields) {
  fields.field("layers", &Animator::layers)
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

int Animator::ParameterId(std::string_view name) {
  int i = FindParameter(name);
  if (i >= 0) return i;
  parameters_.push_back({std::string(name), 0.0f});
  return static_cast<int>(parameters_.size() - 1);
}

void Animator::SetFloat(int id, float value) {
  if (id >= 0 && static_cast<size_t>(id) < parameters_.size()) parameters_[static_cast<size_t>(id)].value = value;
}

float Animator::GetFloat(std::string_view name) const {
  int i = FindParameter(name);
  return i < 0 ? 0.0f : parameters_[static_cast<size_t>(i)].value;
}

float Animator::LayerWeight(std::string_view clip) const {
  for (size_t i = 0; i < layers.size() && i < state_.size(); ++i)
    if (layers[i].clip == clip) return state_[i].weight;
  return -1.0f;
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

// The clips turn the bones but a ragdoll also moves them apart; the bones with a body keep their built
// offsets, put back each evaluation, so limbs come back to the model's proportions.
void Animator::Awake() {
  animation_ = gameObject().GetComponent<Animation>();
  if (layers.size() >= static_cast<size_t>(Animation::kLayers))
    throw DataError("Animator: field 'layers': at most " + std::to_string(Animation::kLayers - 1) + " layers");
  std::vector<Transform*> stack(transform().children().begin(), transform().children().end());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().GetComponent<Rigidbody>()) rest_.push_back({t, t, t->localPosition()});
    stack.insert(stack.end(), t->children().begin(), t->children().end());
  }
  restAt_ = ~std::uint64_t{0};  // the list of live bones is made afresh from these at the next evaluation
  state_.assign(layers.size(), LayerState{});
}

// Without an Animation the animator only bends limbs. Each layer's clip runs from the start at weight 0, on the layer above the base clip.
void Animator::Start() {
  if (!animation_) return;
  // A clip the model lacks is logged by the Animation and that layer stays still.
  for (size_t i = 0; i < layers.size(); ++i)
    animation_->Play(layers[i].clip, WrapMode::Loop, 0.0f, static_cast<int>(i) + 1);
}

void Animator::OnEnable() {
  if (animation_) animation_->setEnabled(true);
}
void Animator::OnDisable() {
  if (animation_) animation_->setEnabled(false);
}

void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

void Animator::Evaluate(float dt) {
  // The bones' references are read again only once some object has died.
  if (const std::uint64_t destroyed = Object::destroyedCount(); destroyed != restAt_) {
    restAlive_.clear();
    for (const RestBone& r : rest_)
      if (r.alive) restAlive_.push_back(&r);
    restAt_ = destroyed;
  }
  for (const RestBone* r : restAlive_) r->bone->setLocalPosition(r->position);
  float rate = blendTime > 0.0f ? dt / blendTime : 1.0f;
  Animation* animation = animation_.get();  // once: each look through the Ref reads its life token
  const size_t count = std::min(layers.size(), state_.size());
  for (size_t i = 0; i < count; ++i) {
    const AnimatorLayer& l = layers[i];
    LayerState& s = state_[i];
    if (s.parameter < 0) s.parameter = FindParameter(l.parameter);
    float value = s.parameter < 0 ? 0.0f : parameters_[static_cast<size_t>(s.parameter)].value;
    float wanted = l.to == l.from ? 0.0f : mathf::Clamp01((value - l.from) / (l.to - l.from));
    s.weight = mathf::MoveTowards(s.weight, wanted, rate);
    if (animation) animation->SetWeight(static_cast<int>(i) + 1, s.weight);
  }
}

namespace {
// Limbs that share a bone bend one after the other, each from where the one before left it.
bool ShareBones(const std::array<TwoBoneIKLimb, 4>& limbs) {
  for (size_t i = 0; i < limbs.size(); ++i) {
    if (!limbs[i].upper) continue;
    for (size_t j = i + 1; j < limbs.size(); ++j) {
      if (!limbs[j].upper) continue;
      for (const Transform* x : {limbs[i].upper, limbs[i].lower, limbs[i].end})
        if (x == limbs[j].upper || x == limbs[j].lower || x == limbs[j].end) return true;
    }
  }
  return false;
}
}  // namespace

void Animator::ModifyPose(Animation& /*animation*/) {
  poses_.BeginPass();
  if (listener_) listener_->OnAnimatorIK(0);
  // The four limbs bend together, one a lane; their parents' poses are composed first, as no limb moves
  // another's ancestors.
  // Kept from pass to pass: a lane left out this pass has no bones.
  std::array<TwoBoneIKLimb, 4>& limbs = limbs_;
  bool any = false;
  // The legs hang from one bone: its pose is looked up once.
  const Transform* lastParent = nullptr;
  AnimatorPoses::Pose parent;
  for (AvatarIKGoal g :
       {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    TwoBoneIKLimb& limb = limbs[Index(g)];
    limb.upper = limb.lower = limb.end = nullptr;
    const IKLimb& l = Limb(g);
    Transform *upper = l.upper.get(), *lower = l.lower.get(), *end = l.end.get();
    if (!upper || !lower || !end) continue;
    const Goal& goal = goals_[Index(g)];
    if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
    if (Transform* p = upper->parent(); p != lastParent || !p) {
      parent = poses_.Of(p);
      lastParent = p;
    }
    limb.upper = upper;
    limb.lower = lower;
    limb.end = end;
    limb.parentPosition = parent.position;
    limb.parentRotation = parent.rotation;
    limb.target = goal.position;
    limb.weight = goal.positionWeight;
    limb.endRotation = goal.rotation;
    limb.rotationWeight = goal.rotationWeight;
    any = true;
  }
  if (!any) return;
  // The limbs are the same bones frame after frame: whether they share any is worked out when they change.
  std::array<const Transform*, 12> bones;
  for (size_t i = 0; i < limbs.size(); ++i) {
    bones[i * 3] = limbs[i].upper;
    bones[i * 3 + 1] = limbs[i].lower;
    bones[i * 3 + 2] = limbs[i].end;
  }
  if (bones != sharingChecked_) {
    sharingChecked_ = bones;
    limbsShareBones_ = ShareBones(limbs);
  }
  if (!limbsShareBones_) {
    SolveTwoBoneIKLanes(limbs);
    return;
  }
  for (const TwoBoneIKLimb& l : limbs) {
    if (!l.upper) continue;
    const AnimatorPoses::Pose parent = poses_.Of(l.upper->parent());
    SolveTwoBoneIK(parent.position, parent.rotation, *l.upper, *l.lower, *l.end, l.target, l.weight, l.endRotation,
                   l.rotationWeight);
  }
}

}  // namespace engine
