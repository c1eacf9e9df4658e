// The autopilot steers towards a point ahead on its starting line, so it also comes back after a bump.
#include "bike/ride_autopilot.h"

#include <cmath>

#include "bike/bike_control.h"
#include "platform/component_registry.h"

void RideAutopilot::Describe(engine::FieldTable<RideAutopilot>& fields) {
  fields.field("throttle", &RideAutopilot::throttle)
      .field("cruiseSpeed", &RideAutopilot::cruiseSpeed)
      .field("lookAhead", &RideAutopilot::lookAhead)
      .field("fullSteerAngle", &RideAutopilot::fullSteerAngle);
}

namespace {
engine::Vec3 Flat(engine::Vec3 v) {
  v.y = 0.0f;
  float l = glm::length(v);
  return l > 1e-4f ? v / l : engine::Vec3(0.0f);
}
}  // namespace

void RideAutopilot::Start() {
  bike_ = GetComponent<BikeControl>();
  if (!bike_) return;
  bike_->controlMode = ControlMode::touch;  // as the ride set-up does: input comes from the touch fields
  origin_ = transform().position();
  engine::Vec3 h = Flat(transform().forward());
  if (h != engine::Vec3(0.0f)) heading_ = h;
}

void RideAutopilot::FixedUpdate() {
  if (!bike_) return;
  engine::Vec3 p = transform().position();
  float along = glm::dot(p - origin_, heading_);
  engine::Vec3 aim = Flat(origin_ + heading_ * (along + lookAhead) - p);
  engine::Vec3 facing = Flat(transform().forward());
  float turn = 0.0f;
  if (aim != engine::Vec3(0.0f) && facing != engine::Vec3(0.0f)) {
    // Positive when the aim point lies to the right.
    float s = glm::cross(facing, aim).y;
    float c = glm::dot(facing, aim);
    turn = std::atan2(s, c) * engine::mathf::kRad2Deg;
  }
  bike_->accelFwd = cruiseSpeed > 0.0f && bike_->speed >= cruiseSpeed ? 0.0f : throttle;
  bike_->accelBack = 0.0f;
  bike_->steerAmount = engine::mathf::Clamp(turn / fullSteerAngle, -1.0f, 1.0f);
}
