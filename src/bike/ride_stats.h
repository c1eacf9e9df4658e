// Figures of one ride for the run report: the distance the bike covered and its top speed.
#pragma once

#include <string>

#include "platform/scene.h"

class BikeControl;

// A hash of where the bike is and how it moves (body pose and velocities, wheel and engine speed, gear):
// equal for equal rides of the same build, different as soon as anything drifts.
std::string BikeStateHash(const BikeControl& bike);

class RideStats : public engine::Component {
 public:
  double distance = 0.0;  // metres along the path
  float topSpeed = 0.0f;  // the bike's speed value

  void Start() override;
  void FixedUpdate() override;

 private:
  BikeControl* bike_ = nullptr;
  engine::Vec3 last_{0.0f};
};
