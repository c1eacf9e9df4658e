// The angles at the root and the middle joint come from the law of cosines; the chain is bent in its
// current plane (or about the middle bone's x axis when the limb is straight), then swung onto the target.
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

float CosBetween(const Vec3& a, const Vec3& b) { return glm::dot(glm::normalize(a), glm::normalize(b)); }

// The turn about axis by the angle with cosine `wanted` less the angle with cosine `now`, from the half
// angles' cos and sin: no inverse cosine, sine or cosine called.
Quat TurnBetween(float now, float wanted, const Vec3& axis) {
  HalfAngle n(now), w(wanted);
  return Quat(w.cos * n.cos + w.sin * n.sin, axis * (w.sin * n.cos - w.cos * n.sin));
}

}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, float weight,
                    const Quat& endRotation, float rotationWeight) {
  Transform* parent = upper.parent();
  SolveTwoBoneIK(parent ? parent->position() : Vec3(0.0f), parent ? parent->rotation() : Quat(1, 0, 0, 0), upper,
                 lower, end, target, weight, endRotation, rotationWeight);
}

void SolveTwoBoneIK(const Vec3& origin, const Quat& frame, Transform& upper, Transform& lower, Transform& end,
                    const Vec3& target, float weight, const Quat& endRotation, float rotationWeight) {
  weight = mathf::Clamp01(weight);
  rotationWeight = mathf::Clamp01(rotationWeight);
  if (weight <= 0.0f && rotationWeight <= 0.0f) return;
  // World poses of the chain from the parent's.
  Quat qa = glm::normalize(frame * upper.localRotation());
  Vec3 a = origin + frame * upper.localPosition();
  Quat qb = glm::normalize(qa * lower.localRotation());
  Vec3 b = a + qa * lower.localPosition();
  Vec3 c = b + qb * end.localPosition();

  float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (weight > 0.0f && lab > 1e-5f && lcb > 1e-5f) {
    Vec3 t = c + (target - c) * weight;
    constexpr float kSlack = 1e-4f;
    float lat = mathf::Clamp(glm::length(t - a), std::fabs(lab - lcb) + kSlack, lab + lcb - kSlack);
    Vec3 axis = glm::cross(c - a, b - a);
    if (glm::length(axis) < 1e-6f) axis = qb * Vec3(1, 0, 0);
    axis = glm::normalize(axis);
    // The law of cosines gives the wanted angles at the root and the middle joint.
    float rootNow = CosBetween(c - a, b - a);
    float midNow = CosBetween(a - b, c - b);
    float rootWanted = (lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat);
    float midWanted = (lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb);
    Quat bend = TurnBetween(midNow, midWanted, axis);
    Quat swing = TurnBetween(rootNow, rootWanted, axis);
    qb = swing * bend * qb;
    qa = swing * qa;
    // Then the whole limb onto the target.
    Vec3 reach = (a + qa * lower.localPosition() + qb * end.localPosition()) - a;
    if (glm::length(reach) > 1e-6f && glm::length(t - a) > 1e-6f) {
      Quat onto = mathf::FromToRotation(reach, t - a);
      qa = onto * qa;
      qb = onto * qb;
    }
    upper.setLocalRotation(glm::inverse(frame) * qa);
    lower.setLocalRotation(glm::inverse(qa) * qb);
  }
  if (rotationWeight > 0.0f) {
    Quat turned = rotationWeight >= 1.0f ? endRotation : mathf::Slerp(qb * end.localRotation(), endRotation, rotationWeight);
    end.setLocalRotation(glm::inverse(qb) * turned);
  }
}

}  // namespace engine
