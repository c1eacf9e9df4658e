// Each pose is composed from its parent's as a walk up to the root would: position through the parent's
// rotation and scale, rotations multiplied and normalised, scales multiplied; each step on a whole
// vector or rotation at once.
#include "platform/animator_poses.h"

#include <cstddef>
#include <cstring>

namespace engine {
namespace {
constexpr size_t kNotFound = static_cast<size_t>(-1);

template <int A, int B, int C, int D>
[[gnu::always_inline]] inline Float4 Shuffled(Float4 v) {
  return __builtin_shufflevector(v, v, A, B, C, D);
}
[[gnu::always_inline]] inline Float4 Signed(Float4 v, Mask4 signs) {
  return __builtin_bit_cast(Float4, __builtin_bit_cast(Mask4, v) ^ signs);
}
constexpr int kMinus = INT32_MIN;

// p * q, both x, y, z, w.
[[gnu::always_inline]] inline Float4 Product(Float4 p, Float4 q) {
  return Splat4(p[3]) * q + Splat4(p[0]) * Signed(Shuffled<3, 2, 1, 0>(q), Mask4{0, kMinus, 0, kMinus}) +
         Splat4(p[1]) * Signed(Shuffled<2, 3, 0, 1>(q), Mask4{0, 0, kMinus, kMinus}) +
         Splat4(p[2]) * Signed(Shuffled<1, 0, 3, 2>(q), Mask4{kMinus, 0, 0, kMinus});
}
// a x b in x, y, z; lane 3 comes out 0.
[[gnu::always_inline]] inline Float4 Across(Float4 a, Float4 b) {
  return Shuffled<1, 2, 0, 3>(a) * Shuffled<2, 0, 1, 3>(b) - Shuffled<2, 0, 1, 3>(a) * Shuffled<1, 2, 0, 3>(b);
}
// v (x, y, z, 0) turned by q.
[[gnu::always_inline]] inline Float4 Turned(Float4 q, Float4 v) {
  Float4 uv = Across(q, v);
  return v + (uv * Splat4(q[3]) + Across(q, uv)) * Splat4(2.0f);
}
[[gnu::always_inline]] inline Float4 Unit(Float4 q) {
  Float4 s = q * q;
  s += Shuffled<1, 0, 3, 2>(s);
  s += Shuffled<2, 3, 0, 1>(s);
  float length = std::sqrt(s[0]);
  if (!(length > 0.0f)) return Float4{0.0f, 0.0f, 0.0f, 1.0f};
  return q / Splat4(length);
}
[[gnu::always_inline]] inline Float4 Packed3(const Vec3& v) { return Float4{v.x, v.y, v.z, 0.0f}; }
// A Quat keeps x, y, z, w in that order: one load.
[[gnu::always_inline]] inline Float4 PackedQuat(const Quat& q) {
  static_assert(sizeof(Quat) == sizeof(Float4) && offsetof(Quat, x) == 0 && offsetof(Quat, w) == 12);
  Float4 packed;
  std::memcpy(&packed, &q, sizeof packed);
  return packed;
}
}  // namespace

void AnimatorPoses::Forget() {
  nodes_.clear();
  poses_.clear();
  expected_.clear();
  asked_.clear();
  aliveAt_ = Object::destroyedCount();  // nothing laid out, nothing dead
}

// A pass that asked for something new, out of order, or less than the one before lays out afresh what it
// asked for, so that nodes nobody asks for any more are not composed every pass.
void AnimatorPoses::BeginPass() {
  if (++pass_ == 0) {  // the stamps wrapped: none may read as this pass's
    pass_ = 1;
    for (Node& n : nodes_) n.composed = 0;
  }
  // A pass that found everything where it expected walked every node of the layout up from what it was
  // asked for: all of them were alive then, and are while nothing has died since.
  // (The layout is the chains of what that pass was expected to ask for, and each answer composed its chain.)
  if (!missed_ && !asked_.empty() && asked_.size() == expected_.size() && answeredAt_ == Object::destroyedCount())
    aliveAt_ = answeredAt_;
  if (missed_ || asked_.size() != expected_.size()) {
    keep_.clear();
    for (std::uint16_t i : asked_) keep_.push_back(nodes_[i].alive);
    Forget();
    ++layoutsMade_;
    for (const Ref<Transform>& r : keep_)
      if (Transform* t = r.get()) expected_.push_back(static_cast<std::uint16_t>(Append(*t)));
    keep_.clear();
  }
  asked_.clear();
  missed_ = false;
}

size_t AnimatorPoses::Find(const Transform* t) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].transform == t) return i;
  return kNotFound;
}

size_t AnimatorPoses::Append(Transform& t) {
  if (nodes_.size() >= kMostNodes) Forget();
  if (aliveAt_ != Object::destroyedCount()) aliveAt_ = kUnknown;  // the nodes laid out before may be gone
  chain_.clear();
  size_t above = kNotFound;
  for (Transform* x = &t; x; x = x->parent()) {
    if ((above = Find(x)) != kNotFound) break;
    chain_.push_back(x);
  }
  size_t parent = above == kNotFound ? kNoParent : above;
  for (size_t i = chain_.size(); i-- > 0;) {
    nodes_.push_back(Node{chain_[i], chain_[i], static_cast<std::uint16_t>(parent), 0,
                          parent == kNoParent ? nullptr : nodes_[parent].transform});
    poses_.emplace_back();
    parent = nodes_.size() - 1;
  }
  return parent;  // t's own node, laid out before or just now
}

// Inline, as ComposeChain is into Of: a pass makes a few of each per limb, and the calls cost as much as
// the work around them.
[[gnu::always_inline]] void AnimatorPoses::Compose(size_t index) {
  const Node& n = nodes_[index];
  const Transform& x = *n.transform;
  Packed& w = poses_[index];
  const Float4 position = Packed3(x.localPosition()), rotation = PackedQuat(x.localRotation()),
               scale = Packed3(x.localScale());
  if (n.parent == kNoParent) {
    w = Packed{position, rotation, scale};
    return;
  }
  const Packed& p = poses_[n.parent];
  w.position = p.position + Turned(p.rotation, p.scale * position);
  w.rotation = Unit(Product(p.rotation, rotation));
  w.scale = p.scale * scale;
}

// t is alive (it was asked for), so each parent its Transform names is too: the walk up reads nothing
// destroyed. It stops at a node composed this pass (checked on the way, or at the root), and only once
// the whole walk has held is anything composed.
[[gnu::always_inline]] bool AnimatorPoses::ComposeChain(size_t index, const Transform* t) {
  std::uint16_t walked[kMostDepth];
  size_t count = 0, i = index;
  const Transform* x = t;
  for (; i != kNoParent && nodes_[i].composed != pass_; i = nodes_[i].parent, x = x->parent()) {
    if (nodes_[i].transform != x || count == kMostDepth) return false;
    walked[count++] = static_cast<std::uint16_t>(i);
  }
  if (i == kNoParent ? x != nullptr : nodes_[i].transform != x) return false;
  while (count > 0) {
    const size_t k = walked[--count];
    Compose(k);
    nodes_[k].composed = pass_;
  }
  return true;
}

// The whole layout at once, when its nodes are known alive: what the walks up would compose, parents first,
// node by node, as far as each still hangs from the one the layout says (a root from none). The nodes from
// one that does not on are left to the walks.
[[gnu::always_inline]] void AnimatorPoses::ComposeAll() {
  if (aliveAt_ != Object::destroyedCount()) return;
  for (size_t k = 0; k < nodes_.size(); ++k) {
    Node& n = nodes_[k];
    if (n.transform->parent() != n.parentTransform) return;
    Compose(k);
    n.composed = pass_;
  }
}

AnimatorPoses::Pose AnimatorPoses::Of(Transform* t) {
  if (!t) return Pose{};
  const size_t turn = asked_.size();
  if (turn == 0 && !missed_ && !expected_.empty()) ComposeAll();
  answeredAt_ = Object::destroyedCount();
  size_t at = kNotFound;
  if (!missed_ && turn < expected_.size() && nodes_[expected_[turn]].transform == t) at = expected_[turn];
  if (at == kNotFound || !ComposeChain(at, t)) {
    missed_ = true;
    at = Find(t);
    // A node found by its address may be one destroyed where t was made since: t is laid out anew.
    if (at != kNotFound && nodes_[at].alive.get() != t) at = kNotFound;
    if (at == kNotFound) at = Append(*t);
    if (!ComposeChain(at, t)) {
      // The scene changed under the layout (or a chain is deeper than a walk holds): t's chain is laid out
      // alone, and the rest again next pass.
      Forget();
      at = Append(*t);
      if (!ComposeChain(at, t)) return Pose{t->position(), t->rotation(), t->lossyScale()};
    }
  }
  if (asked_.size() < kMostNodes) {
    asked_.push_back(static_cast<std::uint16_t>(at));
  } else {
    missed_ = true;  // asked for outside passes, over and over: the list stops growing
  }
  const Packed& w = poses_[at];
  Pose pose{Vec3(w.position[0], w.position[1], w.position[2]), Quat(1.0f, 0.0f, 0.0f, 0.0f),
            Vec3(w.scale[0], w.scale[1], w.scale[2])};
  std::memcpy(&pose.rotation, &w.rotation, sizeof pose.rotation);  // x, y, z, w both
  return pose;
}

}  // namespace engine
