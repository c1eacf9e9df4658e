// The chase view follows the bike's heading on the ground plane, so it neither rolls nor pitches with it.
#include "bike/chase_camera.h"

#include "bike/bike_control.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/time.h"

void ChaseCamera::Describe(engine::FieldTable<ChaseCamera>& fields) {
  fields.field("target", &ChaseCamera::target)
      .field("distance", &ChaseCamera::distance)
      .field("height", &ChaseCamera::height)
      .field("lookHeight", &ChaseCamera::lookHeight)
      .field("smoothTime", &ChaseCamera::smoothTime);
}

void ChaseCamera::Start() {
  if (target) return;
  auto bikes = engine::Engine::current().world().FindObjectsOfType<BikeControl>();
  if (!bikes.empty()) target = &bikes.front()->transform();
}

void ChaseCamera::LateUpdate() {
  engine::Transform* t = target.get();
  float dt = engine::Time::deltaTime();
  if (!t || dt <= 0.0f) return;
  // The bike as it is drawn, between its physics steps, so the view moves as evenly as the bike does.
  engine::Vec3 target;
  engine::Quat drawn;
  drawn_.Of(*t, target, drawn);
  engine::Vec3 heading = drawn * engine::Vec3(0, 0, 1);
  heading.y = 0.0f;
  if (glm::length(heading) < 1e-3f) heading = engine::Vec3(0, 0, 1);
  heading = glm::normalize(heading);
  engine::Vec3 wanted = target - heading * distance + engine::Vec3(0, height, 0);
  engine::Vec3 p = engine::mathf::SmoothDamp(transform().position(), wanted, velocity_, smoothTime, dt);
  transform().setPosition(p);
  transform().LookAt(target + engine::Vec3(0, lookHeight, 0));
}
