// The world poses an animator's IK pass asks for (its limbs' parents, the listener's IK points), each
// composed once per pass from its parent's. The transforms asked for and their ancestors are laid out
// parents first, in the order the pass asks for them, and kept from pass to pass: a pass that asks for
// what the one before asked finds each answer at the next place in the layout, with no search. Each
// answer's chain is checked against the parents its Transform names, from the asked-for Transform up (so
// no pointer to a destroyed one is followed); a node moved to another parent makes the layout again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/float4.h"
#include "platform/scene.h"

namespace engine {

class AnimatorPoses {
 public:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};  // the scales of the transform and its ancestors, multiplied
  };

  // Forgets the last pass's poses (keeping the layout). Call it before a pass's first Of.
  void BeginPass();
  // t's world pose as its Transform reads now (composed when first asked for in the pass); identity for
  // nullptr. Equal to a walk up the Transforms to rounding.
  Pose Of(Transform* t);

  // How often the layout was made afresh, for tests.
  int layoutsMade() const { return layoutsMade_; }

 private:
  static constexpr std::uint16_t kNoParent = 0xffffu;
  static constexpr size_t kMostNodes = 1024;  // more than any pass asks for; beyond it the layout restarts
  static constexpr size_t kMostDepth = 64;    // deeper chains are walked up by their Transforms
  struct Node {
    Ref<Transform> alive;  // for laying out again what the last pass asked for
    Transform* transform = nullptr;
    std::uint16_t parent = kNoParent;  // index into nodes_, kNoParent for a root
    std::uint32_t composed = 0;  // the pass that found it where its child's Transform says and composed it
    const Transform* parentTransform = nullptr;  // the parent node's, nullptr for a root
  };
  size_t Find(const Transform* t) const;
  size_t Append(Transform& t);
  // Defined, inline, where Of is: only Of calls them.
  inline bool ComposeChain(size_t index, const Transform* t);
  inline void Compose(size_t index);
  void Forget();

  std::vector<Node> nodes_;  // parents first
  // A pose as x, y, z (and 0) or as x, y, z, w of the rotation, one Float4 each, so that one composition
  // is a few four-float steps.
  struct Packed {
    Float4 position, rotation, scale;
  };
  std::vector<Packed> poses_;  // by node
  std::uint32_t pass_ = 1;
  std::vector<std::uint16_t> expected_;  // the nodes the last pass asked for, in its order
  std::vector<std::uint16_t> asked_;     // this pass's
  std::vector<Ref<Transform>> keep_;     // BeginPass's list of what to lay out again; kept for its capacity
  std::vector<Transform*> chain_;        // Append's walk up; kept for its capacity
  bool missed_ = false;                  // this pass asked for something out of the expected order
  int layoutsMade_ = 0;
  // Object::destroyedCount() when every node of the layout was known to be alive (kUnknown: not since it
  // changed), and when the last answer was given. While no object has died since, a pass composes the
  // whole layout at its first question, parents first, once each node still hangs where the layout says.
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  std::uint64_t aliveAt_ = kUnknown, answeredAt_ = kUnknown;
  inline void ComposeAll();
};

}  // namespace engine
