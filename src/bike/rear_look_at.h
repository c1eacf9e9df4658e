// RearLookAt: turns an object (a mirror's view, a rear camera) to look along an offset from its target.
#pragma once

#include "platform/scene.h"

class RearLookAt : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RearLookAt>& fields);  // for scene data and cloning
  engine::Ref<engine::Transform> target;
  engine::Vec3 position{0.0f};  // offset added to the look direction (local, m)

  void Update() override;
};
