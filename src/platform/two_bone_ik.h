// Two-bone inverse kinematics: turns an upper and a lower bone (shoulder and elbow, hip and knee) so that
// the end of the chain reaches a target, keeping the limb's bend plane, and optionally turns the end bone
// towards a goal rotation.
#pragma once

#include "platform/scene.h"

namespace engine {

// Moves end towards target by weight (0 leaves the chain alone, 1 reaches the target or as near as the limb
// allows), then turns end towards endRotation (world) by rotationWeight. upper, lower and end must be a
// chain (lower a child of upper, end a child of lower) of bones without scale. Only local rotations change;
// the chain's world poses are worked out once from upper's parent, so a deep skeleton costs no more.
void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, float weight,
                    const Quat& endRotation = Quat(1, 0, 0, 0), float rotationWeight = 0.0f);
// The same with the world pose of upper's parent already known (limbs that share a parent share the walk).
void SolveTwoBoneIK(const Vec3& parentPosition, const Quat& parentRotation, Transform& upper, Transform& lower,
                    Transform& end, const Vec3& target, float weight, const Quat& endRotation, float rotationWeight);

}  // namespace engine
