/*
 * Moves the camera a share of the way towards target plus offset, then turns it to face the
 * target. Follow passes a share of 1 to jump there at once, and LateUpdate passes an eased share
 * each frame.
 */
#include "frontend/garage_camera.h"

#include <cmath>

#include "platform/time.h"

void GarageCamera::Describe(engine::FieldTable<GarageCamera>& fields) {
  fields.field("target", &GarageCamera::target).field("offset", &GarageCamera::offset).field("damping", &GarageCamera::damping);
}

void GarageCamera::Follow(engine::Transform* point) {
  target = point;
  Place(1.0f);
}

void GarageCamera::LateUpdate() {
  float dt = engine::Time::deltaTime();
  // With damping 5 and dt 0.02 the share is 1 - e^-0.1, about 0.095 of the remaining distance. The
  // exponential keeps the pace the same at different frame rates.
  Place(damping <= 0.0f ? 1.0f : 1.0f - std::exp(-damping * dt));
}

void GarageCamera::Place(float t) {
  engine::Transform* point = target.get();
  if (!point) return;
  engine::Vec3 aim = point->position();
  engine::Vec3 from = transform().position();
  transform().setPosition(from + (aim + offset - from) * t);
  // Aims from the position just set, so the move has to come first.
  transform().setRotation(engine::mathf::LookRotation(aim - transform().position(), engine::Vec3(0, 1, 0)));
}
