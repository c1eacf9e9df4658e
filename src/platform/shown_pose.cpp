// Interpolating a body's drawn pose between its last two physics steps.
#include "platform/shown_pose.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/physics.h"

namespace engine {
namespace {

// Works out where a physics body, or an object parented under one, is drawn between two physics
// steps. Offset and Rotation climb from the object to the nearest Rigidbody and ask BodyPose for
// its blended pose. When BodyPose declines, they fall back to the identity and to the Transform's
// own rotation.
const Rigidbody* BodyOf(const Transform& t) {
  for (const Transform* at = &t; at; at = at->parent())
    if (const Rigidbody* body = at->gameObject().GetComponent<Rigidbody>()) return body;
  return nullptr;
}

Mat4 Placement(const Vec3& p, const Quat& q) { return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q); }

}  // namespace

bool ShownPose::BodyPose(const Rigidbody& body, Vec3& position, Quat& rotation) {
  const Rigidbody::StepPoses& s = body.stepPoses();
  if (!body.interpolate || !s.valid || !body.isActiveAndEnabled() || !Engine::exists()) return false;
  const Transform& t = body.transform();
  // Moved by code since the step (a reset, a teleport): shown where it now is.
  if (glm::length(t.position() - s.toPosition) > 1e-5f || std::fabs(glm::dot(t.rotation(), s.toRotation)) < 1.0f - 1e-6f)
    return false;
  const Clock& clock = Engine::current().clock();
  // With steps of 0.02 s, the last one at 1.00 and the frame at 1.015, alpha is 0.75, three
  // quarters of the way to the newer pose.
  float alpha = static_cast<float>((clock.time() - clock.fixedTime()) / clock.fixedDeltaTime());
  alpha = mathf::Clamp01(alpha);
  position = glm::mix(s.fromPosition, s.toPosition, alpha);
  rotation = glm::normalize(glm::slerp(s.fromRotation, s.toRotation, alpha));
  return true;
}

Mat4 ShownPose::Offset(const Transform& t) {
  const Rigidbody* body = BodyOf(t);
  Vec3 p;
  Quat q;
  if (!body || !BodyPose(*body, p, q)) return Mat4(1.0f);
  const Transform& bt = body->transform();
  // Undoes the body's simulated placement, then applies the shown one, so a child keeps its place
  // relative to the body.
  return Placement(p, q) * glm::inverse(Placement(bt.position(), bt.rotation()));
}

Vec3 ShownPose::Position(const Transform& t) { return Vec3(Offset(t) * Vec4(t.position(), 1.0f)); }

Quat ShownPose::Rotation(const Transform& t) {
  const Rigidbody* body = BodyOf(t);
  Vec3 p;
  Quat q;
  if (!body || !BodyPose(*body, p, q)) return t.rotation();
  return glm::normalize(q * glm::inverse(body->transform().rotation()) * t.rotation());
}

}  // namespace engine
