// World poses of a thrown rider's limbs and the transforms above them, composed once per pass over the
// bodies instead of walked up from every limb (a limb hangs eight or nine transforms deep, and its
// neighbours share all but the last of them). Positions come out within float rounding of
// Transform::position(); rotations exactly as Transform::rotation() gives them.
//
// The transforms covered are laid out once, parents before children, and each limb's place in that layout
// is kept, so a pass finds what it needs by index. The layout is checked against the hierarchy at the
// start of every pass (a parent pointer per transform) and laid out again only when it changed.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/scene.h"

namespace engine::physics_detail {

class WorldPoseMemo {
 public:
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;  // the transform's and its ancestors' scales multiplied
  };

  // Starts a pass covering these transforms and everything above them, in the order given (the same
  // order as SlotOf's indices).
  void BeginPass(const std::vector<const Transform*>& covered);
  // Starts a pass over the layout as it stands, for a caller that knows no parent changed since the last
  // BeginPass and it covers the same transforms.
  void NextPass();
  bool empty() const { return nodes_.empty(); }

  // The place of the i-th covered transform, and of its parent (-1 for a scene root).
  int SlotOf(size_t i) const { return coveredSlots_[i]; }
  int ParentOf(int slot) const { return nodes_[static_cast<size_t>(slot)].parent; }
  // The index of the nearest covered transform above the i-th one, -1 when none is.
  int CoveredAbove(size_t i) const { return coveredAbove_[i]; }
  // The place of any transform, -1 when it is not covered (a look through the layout).
  int Find(const Transform& t) const;

  // A pose composed in an earlier pass is kept while the transform's local values and its parent's pose
  // are the same as they were then: most of what hangs above a limb does not move from step to step.
  const Pose& Of(int slot) {
    Node& n = nodes_[static_cast<size_t>(slot)];
    if (n.pass == pass_) return n.pose;
    const Transform& t = *n.transform;
    const Pose* above = nullptr;
    unsigned aboveVersion = 0;
    if (n.parent >= 0) {
      above = &Of(n.parent);  // nodes_ never grows within a pass
      aboveVersion = nodes_[static_cast<size_t>(n.parent)].version;
    }
    n.pass = pass_;
    if (n.version != 0 && n.aboveVersion == aboveVersion && t.localPosition() == n.localPosition &&
        t.localRotation() == n.localRotation && t.localScale() == n.localScale)
      return n.pose;
    n.localPosition = t.localPosition();
    n.localRotation = t.localRotation();
    n.localScale = t.localScale();
    n.pose = {n.localPosition, n.localRotation, n.localScale};
    if (above) {
      n.pose.position = above->position + above->rotation * (above->scale * n.localPosition);
      n.pose.rotation = glm::normalize(above->rotation * n.localRotation);
      n.pose.scale = above->scale * n.localScale;
    }
    n.aboveVersion = aboveVersion;
    n.version = ++versions_ == 0 ? ++versions_ : versions_;
    return n.pose;
  }

  // The transform at slot was moved: what was composed for it and below it is looked at again.
  void Moved(int slot) {
    for (int i = slot; i < nodes_[static_cast<size_t>(slot)].end; ++i) nodes_[static_cast<size_t>(i)].pass = 0;
  }

 private:
  struct Node {
    const Transform* transform;
    int parent;  // slot, -1 for a scene root
    int end;     // one past the last slot below this one (the layout is depth first)
    unsigned pass;          // the pass that last looked at it
    unsigned version;       // names the pose composed last, 0 before the first
    unsigned aboveVersion;  // the parent's version it was composed from
    Vec3 localPosition;     // the local values it was composed from
    Quat localRotation;
    Vec3 localScale;
    Pose pose;
  };
  bool LayoutHolds(const std::vector<const Transform*>& covered) const;
  void Lay(const std::vector<const Transform*>& covered);
  void Visit(const Transform& t, int parent, const std::vector<const Transform*>& wanted);

  std::vector<Node> nodes_;                 // kept for its capacity
  std::vector<const Transform*> covered_;   // as laid out
  std::vector<int> coveredSlots_;
  std::vector<int> coveredAbove_;
  unsigned pass_ = 0;
  unsigned versions_ = 0;  // the last version given out
};

inline void WorldPoseMemo::BeginPass(const std::vector<const Transform*>& covered) {
  if (!LayoutHolds(covered)) Lay(covered);
  NextPass();
}

inline void WorldPoseMemo::NextPass() {
  if (++pass_ == 0) {  // wrapped: no node may look composed in this pass
    for (Node& n : nodes_) n.pass = 0;
    pass_ = 1;
  }
}

inline int WorldPoseMemo::Find(const Transform& t) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].transform == &t) return static_cast<int>(i);
  return -1;
}

// Checked from the bottom up, so that only transforms known to be alive are read: a covered one, or one
// that a node already checked still hangs from (every node holds a covered transform or is above one).
inline bool WorldPoseMemo::LayoutHolds(const std::vector<const Transform*>& covered) const {
  if (covered != covered_) return false;
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    const Transform* above = n.parent < 0 ? nullptr : nodes_[static_cast<size_t>(n.parent)].transform;
    if (n.transform->parent() != above) return false;
  }
  return true;
}

inline void WorldPoseMemo::Lay(const std::vector<const Transform*>& covered) {
  nodes_.clear();
  covered_ = covered;
  coveredSlots_.clear();
  std::vector<const Transform*> wanted;  // the covered transforms and all above them
  for (const Transform* t : covered)
    for (const Transform* a = t; a && std::find(wanted.begin(), wanted.end(), a) == wanted.end(); a = a->parent())
      wanted.push_back(a);
  for (const Transform* t : wanted)
    if (!t->parent()) Visit(*t, -1, wanted);
  for (const Transform* t : covered) coveredSlots_.push_back(Find(*t));
  coveredAbove_.assign(covered.size(), -1);
  for (size_t i = 0; i < covered.size(); ++i)
    for (int slot = ParentOf(coveredSlots_[i]); slot >= 0 && coveredAbove_[i] < 0; slot = ParentOf(slot)) {
      auto it = std::find(coveredSlots_.begin(), coveredSlots_.end(), slot);
      if (it != coveredSlots_.end()) coveredAbove_[i] = static_cast<int>(it - coveredSlots_.begin());
    }
}

inline void WorldPoseMemo::Visit(const Transform& t, int parent, const std::vector<const Transform*>& wanted) {
  int slot = static_cast<int>(nodes_.size());
  nodes_.push_back({&t, parent, slot + 1, 0, 0, 0, {}, {}, {}, {}});
  for (const Transform* child : t.children())
    if (std::find(wanted.begin(), wanted.end(), child) != wanted.end()) Visit(*child, slot, wanted);
  nodes_[static_cast<size_t>(slot)].end = static_cast<int>(nodes_.size());
}

}  // namespace engine::physics_detail
