// Demo: turns its object at a steady rate.
#pragma once

#include "platform/scene.h"

class Spinner : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Spinner>& fields);  // for scene data and cloning
  engine::Vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};
  void Update() override;
};
