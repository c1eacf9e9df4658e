// RidingKeys: the desktop's keyboard and gamepad drive the bike through the same handlers as the on-screen
// controls (W/S or the arrows and the pedal triggers, A/D or the stick, Shift wheelie, Space hand brake,
// N or Control nitro; C and G are the ride camera's own keys). It sits next to the BikeCamera. Like the
// on-screen controls, the keys ride only while those controls are shown: when the finish (or anything else)
// hides them, what the keys held is let go, as a hidden button lets go of its press, and the bike rolls to a
// stop instead of riding on under a key still held down.
//
//   {"type": "RidingKeys", "controls": "Canvas/UIController"}
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

class BikeCamera;

class RidingKeys : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RidingKeys>& fields);
  engine::Ref<engine::GameObject> controls;  // the on-screen riding controls; none: the keys always ride

  void Awake() override;
  void Update() override;

 private:
  // What the keys last asked for: a handler is only called when this changes, so a finger on the
  // on-screen controls is never overwritten by idle keys.
  struct Held {
    float forward = 0.0f, back = 0.0f, steer = 0.0f;
    bool wheelie = false, handBrake = false, nitro = false;
  };
  void Send(const Held& now);
  BikeCamera* camera_ = nullptr;
  Held last_;
};
