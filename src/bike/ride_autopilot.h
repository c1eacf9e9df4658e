// Rides a bike for tests and demos through the inputs the touch controls write (accelFwd, accelBack,
// steerAmount): full throttle, steering back onto the line the bike started on, along its starting heading.
#pragma once

#include "platform/scene.h"

class BikeControl;

class RideAutopilot : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RideAutopilot>& fields);  // for scene data and cloning
  float throttle = 1.0f;
  float cruiseSpeed = 80.0f;   // speedometer value above which it rolls off the throttle; 0: never
  float lookAhead = 15.0f;     // metres along the line to aim at
  float fullSteerAngle = 25.0f;  // heading error (degrees) that asks for full lock

  void Start() override;
  void FixedUpdate() override;

 private:
  BikeControl* bike_ = nullptr;
  engine::Vec3 origin_{0.0f};
  engine::Vec3 heading_{0.0f, 0.0f, 1.0f};
};
