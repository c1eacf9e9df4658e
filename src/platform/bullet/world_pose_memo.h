// World poses of the transforms above a thrown rider's limbs, composed once per pass over the bodies
// instead of walked up from every limb (a limb hangs eight or nine transforms deep, and its neighbours
// share all but the last of them). Positions come out within float rounding of Transform::position();
// rotations exactly as Transform::rotation() gives them.
#pragma once

#include <vector>

#include "platform/scene.h"

namespace engine::physics_detail {

class WorldPoseMemo {
 public:
  struct Pose {
    const Transform* transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;  // the transform's and its ancestors' scales multiplied
  };

  void Clear() { poses_.clear(); }
  bool empty() const { return poses_.empty(); }

  const Pose& Of(const Transform& t) {
    for (const Pose& p : poses_)
      if (p.transform == &t) return p;
    Pose pose{&t, t.localPosition(), t.localRotation(), t.localScale()};
    if (const Transform* parent = t.parent()) {
      const Pose above = Of(*parent);  // a copy: the list grows below
      pose.position = above.position + above.rotation * (above.scale * t.localPosition());
      pose.rotation = glm::normalize(above.rotation * t.localRotation());
      pose.scale = above.scale * t.localScale();
    }
    poses_.push_back(pose);
    return poses_.back();
  }

  // t was moved: what was composed for it and below it is forgotten.
  void Moved(const Transform& t) {
    std::erase_if(poses_, [&t](const Pose& p) { return p.transform->IsChildOf(t); });
  }

 private:
  std::vector<Pose> poses_;  // kept for its capacity
};

}  // namespace engine::physics_detail
