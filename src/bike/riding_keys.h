// RidingKeys: the desktop's keyboard and gamepad drive the bike through the same handlers as the on-screen
// controls (W/S or the arrows and the pedal triggers, A/D or the stick, Shift wheelie, Space hand brake,
// N or Control nitro; C and G are the ride camera's own keys). It sits next to the BikeCamera.
#pragma once

#include "platform/scene.h"

class BikeCamera;

class RidingKeys : public engine::Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  // What the keys last asked for: a handler is only called when this changes, so a finger on the
  // on-screen controls is never overwritten by idle keys.
  struct Held {
    float forward = 0.0f, back = 0.0f, steer = 0.0f;
    bool wheelie = false, handBrake = false, nitro = false;
  };
  BikeCamera* camera_ = nullptr;
  Held last_;
};
