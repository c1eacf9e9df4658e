// The follow camera keeps its distance on the ground plane and eases height and heading separately.
#include "bike/smooth_follow.h"

#include "platform/component_registry.h"
#include "platform/time.h"

// Moves the camera after the target in LateUpdate, easing yaw and height by a share of the
// remaining gap each frame, while the ground distance is held fixed.
void SmoothFollow::Describe(engine::FieldTable<SmoothFollow>& fields) {
  fields.field("target", &SmoothFollow::target)
      .field("distance", &SmoothFollow::distance)
      .field("height", &SmoothFollow::height)
      .field("heightDamping", &SmoothFollow::heightDamping)
      .field("rotationDamping", &SmoothFollow::rotationDamping);
}

void SmoothFollow::Start() {
  Instance = this;
  // A tagged player replaces a target set in the scene; without one that target stays.
  if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) target = &player->transform();
}

void SmoothFollow::LateUpdate() {
  engine::Transform* t = target.get();
  if (!t) return;
  float dt = engine::Time::deltaTime();
  // At 0.02 s a frame the default dampings close 6% of the yaw gap and 50% of the height gap.
  float yaw = engine::mathf::LerpAngle(transform().eulerAngles().y, t->eulerAngles().y, rotationDamping * dt);
  float h = engine::mathf::Lerp(transform().position().y, t->position().y + height, heightDamping * dt);
  engine::Vec3 p = t->position() - engine::mathf::Euler(0.0f, yaw, 0.0f) * engine::Vec3(0, 0, 1) * distance;
  p.y = h;
  transform().setPosition(p);
  transform().LookAt(t->position());
}
