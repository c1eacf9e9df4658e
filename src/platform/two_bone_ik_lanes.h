// Four two-bone IK limbs bent in one pass, one limb a lane (a rider's hands and feet each frame). Each limb
// comes out exactly as SolveTwoBoneIK bends it alone.
#pragma once

#include <array>

#include "platform/scene.h"

namespace engine {

// One lane: a chain as SolveTwoBoneIK takes it, with the world pose of upper's parent already known. A lane
// without all three bones is left alone.
struct TwoBoneIKLimb {
  Transform *upper = nullptr, *lower = nullptr, *end = nullptr;
  Vec3 parentPosition{0.0f};
  Quat parentRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 target{0.0f};
  float weight = 0.0f;
  Quat endRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float rotationWeight = 0.0f;
};

// The limbs must not share bones, and none may be an ancestor of another's: each lane reads the pose the
// others are about to change.
void SolveTwoBoneIKLanes(const std::array<TwoBoneIKLimb, 4>& limbs);

}  // namespace engine
