// Turns its object at a steady rate about its own axes: the demo's props, and the coins on the track.
#pragma once

#include "platform/scene.h"

class Spinner : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Spinner>& fields);  // for scene data and cloning
  engine::Vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};
  void Update() override;
};
