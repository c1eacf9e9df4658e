// The angles at the root and the middle joint come from the law of cosines; the chain is bent in its
// current plane (or about the middle bone's x axis when the limb is straight), then swung onto the target.
// Every frame bends four limbs, so lengths are worked out once and reused, turns of unit quaternions are
// undone by their conjugates, and no inverse cosine, sine or cosine is called.
#include "platform/two_bone_ik.h"

#include <cmath>

namespace engine {
namespace {

// Cos and sin of half the angle whose cosine is c (the angle within 0..pi).
struct HalfAngle {
  float cos, sin;
  explicit HalfAngle(float c)
      : cos(std::sqrt(0.5f * (1.0f + mathf::Clamp(c, -1.0f, 1.0f)))),
        sin(std::sqrt(0.5f * (1.0f - mathf::Clamp(c, -1.0f, 1.0f)))) {}
};

// The turn about axis by the angle with cosine `wanted` less the angle with cosine `now`, from the half
// angles' cos and sin.
Quat TurnBetween(float now, float wanted, const Vec3& axis) {
  HalfAngle n(now), w(wanted);
  return Quat(w.cos * n.cos + w.sin * n.sin, axis * (w.sin * n.cos - w.cos * n.sin));
}

// The shortest turn from direction `from` to direction `to` (neither zero), from the half-way vector:
// none at all when they are within a quarter of a degree, as mathf::FromToRotation does.
Quat Onto(const Vec3& from, const Vec3& to, float fromLength, float toLength) {
  float lengths = fromLength * toLength;
  float d = glm::dot(from, to);
  if (d > 0.99999f * lengths) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Nearly opposite, the half-way vector says nothing about the axis.
  if (d < -0.999f * lengths) return mathf::FromToRotation(from, to);
  return mathf::Normalize(Quat(lengths + d, mathf::Cross(from, to)));
}

}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, float weight,
                    const Quat& endRotation, float rotationWeight) {
  Transform* parent = upper.parent();
  SolveTwoBoneIK(parent ? parent->position() : Vec3(0.0f), parent ? parent->rotation() : Quat(1, 0, 0, 0), upper,
                 lower, end, target, weight, endRotation, rotationWeight);
}

// Worked in the frame of upper's parent: the goal is brought into it once, so the parent's own turn never
// enters the limb's products, and the middle joint's new turn is the bend seen from the upper bone (the
// swing and the turn onto the target move both bones alike and cancel between them).
void SolveTwoBoneIK(const Vec3& origin, const Quat& frame, Transform& upper, Transform& lower, Transform& end,
                    const Vec3& target, float weight, const Quat& endRotation, float rotationWeight) {
  weight = mathf::Clamp01(weight);
  rotationWeight = mathf::Clamp01(rotationWeight);
  if (weight <= 0.0f && rotationWeight <= 0.0f) return;
  const Quat toParent = glm::conjugate(frame);
  const Vec3 lowerOffset = lower.localPosition(), endOffset = end.localPosition();
  Quat qa = upper.localRotation();
  const Vec3 a = upper.localPosition();
  Quat qb = mathf::Mul(qa, lower.localRotation());
  Vec3 ab = mathf::Rotate(qa, lowerOffset), bc = mathf::Rotate(qb, endOffset);
  Vec3 ac = ab + bc;

  float lab = glm::length(ab), lcb = glm::length(bc);
  if (weight > 0.0f && lab > 1e-5f && lcb > 1e-5f) {
    Vec3 c = a + ac;
    Vec3 goal = mathf::Rotate(toParent, target - origin);
    Vec3 at = (c + (goal - c) * weight) - a;
    float reachWanted = glm::length(at);
    constexpr float kSlack = 1e-4f;
    float lat = mathf::Clamp(reachWanted, std::fabs(lab - lcb) + kSlack, lab + lcb - kSlack);
    Vec3 axis = mathf::Cross(ac, ab);
    float axisLength = glm::length(axis);
    if (axisLength < 1e-6f) {
      axis = mathf::Rotate(qb, Vec3(1, 0, 0));
      axisLength = glm::length(axis);
    }
    axis /= axisLength;
    // The law of cosines gives the wanted angles at the root and the middle joint.
    float lac = glm::length(ac);
    float rootNow = lac > 1e-6f ? glm::dot(ac, ab) / (lac * lab) : 1.0f;
    float midNow = -glm::dot(ab, bc) / (lab * lcb);
    float rootWanted = (lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat);
    float midWanted = (lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb);
    Quat bend = TurnBetween(midNow, midWanted, axis);
    Quat swing = TurnBetween(rootNow, rootWanted, axis);
    // Then the whole limb onto the target.
    Quat turn = swing;
    Vec3 reach = mathf::Rotate(swing, ab + mathf::Rotate(bend, bc));
    float reachLength = glm::length(reach);
    if (reachLength > 1e-6f && reachWanted > 1e-6f) turn = mathf::Mul(Onto(reach, at, reachLength, reachWanted), swing);
    Quat bendInUpper(bend.w, mathf::Rotate(glm::conjugate(qa), Vec3(bend.x, bend.y, bend.z)));
    Quat lowerTurn = mathf::Mul(bendInUpper, lower.localRotation());
    qa = mathf::Mul(turn, qa);
    upper.setLocalRotation(qa);
    lower.setLocalRotation(lowerTurn);
    qb = mathf::Mul(upper.localRotation(), lower.localRotation());
  }
  if (rotationWeight > 0.0f) {
    Quat wanted = mathf::Mul(toParent, endRotation);
    Quat turned =
        rotationWeight >= 1.0f ? wanted : mathf::Slerp(mathf::Mul(qb, end.localRotation()), wanted, rotationWeight);
    end.setLocalRotation(mathf::Mul(glm::conjugate(qb), turned));
  }
}

}  // namespace engine
