// Both positions are local, so the look follows the parent the two objects share.
#include "bike/rear_look_at.h"

#include "platform/component_registry.h"

void RearLookAt::Describe(engine::FieldTable<RearLookAt>& fields) {
  fields.field("target", &RearLookAt::target).field("position", &RearLookAt::position);
}

void RearLookAt::Update() {
  if (!target) return;
  engine::Vec3 look = position + (transform().localPosition() - target->localPosition());
  if (glm::length(look) < 1e-6f) return;
  transform().setLocalRotation(engine::mathf::LookRotation(look));
}
