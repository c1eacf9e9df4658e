// The angles at the root and the middle joint come from the law of cosines; the chain is bent in its
// current plane (or about the middle bone's x axis when the limb is straight), then swung onto the target.
#include "platform/two_bone_ik.h"

#include <cmath>

namespace engine {
namespace {

float AngleBetween(const Vec3& a, const Vec3& b) {
  return std::acos(mathf::Clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

// The rotation turning direction from onto direction to (both non-zero).
Quat FromTo(const Vec3& from, const Vec3& to) {
  Vec3 f = glm::normalize(from), t = glm::normalize(to);
  float d = glm::dot(f, t);
  if (d > 0.99999f) return Quat(1, 0, 0, 0);
  Vec3 axis = glm::cross(f, t);
  if (glm::length(axis) < 1e-6f) {
    axis = glm::cross(f, std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  return glm::angleAxis(std::acos(mathf::Clamp(d, -1.0f, 1.0f)), glm::normalize(axis));
}

}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const Vec3& target, float weight) {
  weight = mathf::Clamp01(weight);
  if (weight <= 0.0f) return;
  Vec3 a = upper.position(), b = lower.position(), c = end.position();
  Vec3 t = c + (target - c) * weight;
  float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < 1e-5f || lcb < 1e-5f) return;
  constexpr float kSlack = 1e-4f;
  float lat = mathf::Clamp(glm::length(t - a), std::fabs(lab - lcb) + kSlack, lab + lcb - kSlack);

  Vec3 axis = glm::cross(c - a, b - a);
  if (glm::length(axis) < 1e-6f) axis = lower.right();
  axis = glm::normalize(axis);

  float rootNow = AngleBetween(c - a, b - a);
  float midNow = AngleBetween(a - b, c - b);
  float rootWanted = std::acos(mathf::Clamp((lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat), -1.0f, 1.0f));
  float midWanted = std::acos(mathf::Clamp((lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb), -1.0f, 1.0f));

  lower.setRotation(glm::angleAxis(midWanted - midNow, axis) * lower.rotation());
  upper.setRotation(glm::angleAxis(rootWanted - rootNow, axis) * upper.rotation());
  Vec3 reach = end.position() - a;
  if (glm::length(reach) > 1e-6f && glm::length(t - a) > 1e-6f) upper.setRotation(FromTo(reach, t - a) * upper.rotation());
}

}  // namespace engine
