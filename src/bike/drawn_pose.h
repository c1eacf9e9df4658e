// DrawnPose: where a followed object is drawn this frame, for the ride cameras. An object that carries its
// own body is read straight from the body's interpolated pose, found once and kept; anything else goes
// through ShownPose, which searches up the hierarchy for a body every time.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"

class DrawnPose {
 public:
  void Of(const engine::Transform& t, engine::Vec3& position, engine::Quat& rotation);

 private:
  engine::Ref<engine::Rigidbody> body_;  // t's own, when it has one
  const engine::Transform* of_ = nullptr;
};
