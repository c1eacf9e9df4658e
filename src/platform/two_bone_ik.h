// Two-bone inverse kinematics: turns an upper and a lower bone (shoulder and elbow, hip and knee) so that
// the end of the chain reaches a target, keeping the limb's bend plane.
#pragma once

#include "platform/scene.h"

namespace engine {

// Moves end towards target by weight (0 leaves the chain alone, 1 reaches the target or as near as the limb
// allows). upper, lower and end must be a chain: lower below upper, end below lower.
void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const Vec3& target, float weight);

}  // namespace engine
