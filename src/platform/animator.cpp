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
  for (const RestBone& r : rest_)
    if (r.alive) r.bone->setLocalPosition(r.position);
  float rate = blendTime > 0.0f ? dt / blendTime : 1.0f;
  for (size_t i = 0; i < layers.size() && i < state_.size(); ++i) {
    const AnimatorLayer& l = layers[i];
    LayerState& s = state_[i];
    if (s.parameter < 0) s.parameter = FindParameter(l.parameter);
    float value = s.parameter < 0 ? 0.0f : parameters_[static_cast<size_t>(s.parameter)].value;
    float wanted = l.to == l.from ? 0.0f : mathf::Clamp01((value - l.from) / (l.to - l.from));
    s.weight = mathf::MoveTowards(s.weight, wanted, rate);
    if (animation_) animation_->SetWeight(static_cast<int>(i) + 1, s.weight);
  }
}

namespace {
size_t PoseSlotOf(const Transform* t, size_t slots) { return (reinterpret_cast<std::uintptr_t>(t) >> 4) % slots; }
}  // namespace

const Animator::WorldPose* Animator::KnownPose(const Transform* t) const {
  for (size_t s = PoseSlotOf(t, kPoseSlots), n = 0; n < kPoseSlots; ++n, s = (s + 1) % kPoseSlots) {
    std::uint16_t at = poseSlots_[s];
    if (at == 0) return nullptr;
    if (worldPoses_[at - 1u].transform == t) return &worldPoses_[at - 1u];
  }
  return nullptr;
}

// A full table only means poses are composed again, never a wrong one found.
void Animator::RememberLastPose() {
  if (worldPoses_.size() > kPoseSlots * 3 / 4) return;
  for (size_t s = PoseSlotOf(worldPoses_.back().transform, kPoseSlots);; s = (s + 1) % kPoseSlots) {
    if (poseSlots_[s] != 0) continue;
    poseSlots_[s] = static_cast<std::uint16_t>(worldPoses_.size());
    return;
  }
}

// The limbs' parents share most of their ancestors (both shoulders hang from the chest, a bone chain
// from the bike), so each ancestor's world pose is composed once per pass instead of walked up per limb.
const Animator::WorldPose& Animator::PoseOf(Transform* t) {
  if (const WorldPose* w = KnownPose(t)) return *w;
  if (!t) {
    worldPoses_.push_back({nullptr, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), Vec3(1.0f)});
    RememberLastPose();
    return worldPoses_.back();
  }
  // Up to the first ancestor already composed (or the root), then down again composing each.
  chain_.clear();
  const WorldPose* above = nullptr;
  for (Transform* x = t; x && !(above = KnownPose(x)); x = x->parent()) chain_.push_back(x);
  for (size_t i = chain_.size(); i-- > 0;) {
    Transform* x = chain_[i];
    WorldPose w{x, x->localPosition(), x->localRotation(), x->localScale()};
    if (x->parent()) {
      const WorldPose& p = *above;  // read before the list grows below
      w.position = p.position + mathf::Rotate(p.rotation, p.scale * x->localPosition());
      w.rotation = mathf::Normalize(mathf::Mul(p.rotation, x->localRotation()));
      w.scale = p.scale * x->localScale();
    }
    worldPoses_.push_back(w);
    RememberLastPose();
    above = &worldPoses_.back();
  }
  return worldPoses_.back();
}

void Animator::WorldPoseOf(Transform& t, Vec3& position, Quat& rotation) {
  const WorldPose& w = PoseOf(&t);
  position = w.position;
  rotation = w.rotation;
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
  worldPoses_.clear();
  poseSlots_.fill(0);
  if (listener_) listener_->OnAnimatorIK(0);
  // The four limbs bend together, one a lane; their parents' poses are composed first, as no limb moves
  // another's ancestors.
  std::array<TwoBoneIKLimb, 4> limbs{};
  bool any = false;
  for (AvatarIKGoal g :
       {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    const IKLimb& l = Limb(g);
    Transform *upper = l.upper.get(), *lower = l.lower.get(), *end = l.end.get();
    if (!upper || !lower || !end) continue;
    const Goal& goal = goals_[Index(g)];
    if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
    const WorldPose& parent = PoseOf(upper->parent());
    TwoBoneIKLimb& limb = limbs[Index(g)];
    limb = {upper, lower, end, parent.position, parent.rotation};
    limb.target = goal.position;
    limb.weight = goal.positionWeight;
    limb.endRotation = goal.rotation;
    limb.rotationWeight = goal.rotationWeight;
    any = true;
  }
  if (!any) return;
  if (!ShareBones(limbs)) {
    SolveTwoBoneIKLanes(limbs);
    return;
  }
  for (const TwoBoneIKLimb& l : limbs) {
    if (!l.upper) continue;
    const WorldPose parent = PoseOf(l.upper->parent());
    SolveTwoBoneIK(parent.position, parent.rotation, *l.upper, *l.lower, *l.end, l.target, l.weight, l.endRotation,
                   l.rotationWeight);
  }
}

}  // namespace engine
