// One interpolation a frame serves both position and heading.
#include "bike/drawn_pose.h"

#include "platform/shown_pose.h"

void DrawnPose::Of(const engine::Transform& t, engine::Vec3& position, engine::Quat& rotation) {
  engine::Rigidbody* body = of_ == &t ? body_.get() : nullptr;
  if (!body) {
    body = t.gameObject().GetComponent<engine::Rigidbody>();
    body_ = body;
    of_ = &t;
  }
  if (!body) {
    position = engine::ShownPose::Position(t);
    rotation = engine::ShownPose::Rotation(t);
  } else if (!engine::ShownPose::BodyPose(*body, position, rotation)) {
    // Not interpolated, or moved by code since its step: drawn where it is.
    position = t.position();
    rotation = t.rotation();
  }
}
