// RideTouchPad: the riding controls' handlers on the HUD: throttle, brake and the two steering buttons
// write the bike's touch inputs (accelFwd, accelBack, steerAmount), and on the desktop the arrow keys and
// WASD press the same buttons. Values are written only when a control changes, so a replay or a driver
// that writes the same inputs is never overridden by an idle pad.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

class BikeControl;

class RideTouchPad : public engine::Component {
 public:
  float brakeValue = -1.0f;  // accelBack while the brake is held (reverse once stopped)

  static void Describe(engine::FieldTable<RideTouchPad>& fields);

  void OnThrottle(bool held);
  void OnBrake(bool held);
  void OnLeft(bool held);
  void OnRight(bool held);
  void Update() override;
  void OnDisable() override;

 private:
  BikeControl* Bike() const;
  void WriteSteer();
  bool left_ = false, right_ = false;
};
