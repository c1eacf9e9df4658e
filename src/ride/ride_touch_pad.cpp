/*
 * Turns button presses and key edges into the bike's input values. Update polls the keys and calls
 * the same handlers that Describe registers by name, and each handler looks the bike up afresh
 * through Config, writing nothing when there is none. Steering passes through two held flags,
 * because both sides share one value.
 */
#include "ride/ride_touch_pad.h"

#include "bike/bike_control.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/input.h"
#include "ride/gameplay_manager.h"

void RideTouchPad::Describe(engine::FieldTable<RideTouchPad>& fields) {
  fields.field("brakeValue", &RideTouchPad::brakeValue)
      .method("OnThrottle", &RideTouchPad::OnThrottle)
      .method("OnBrake", &RideTouchPad::OnBrake)
      .method("OnLeft", &RideTouchPad::OnLeft)
      .method("OnRight", &RideTouchPad::OnRight);
}

BikeControl* RideTouchPad::Bike() const {
  return Config::gameplayManager ? Config::gameplayManager->Bike.get() : nullptr;
}

void RideTouchPad::OnThrottle(bool held) {
  if (BikeControl* bike = Bike()) bike->accelFwd = held ? 1.0f : 0.0f;
}

void RideTouchPad::OnBrake(bool held) {
  if (BikeControl* bike = Bike()) bike->accelBack = held ? brakeValue : 0.0f;
}

void RideTouchPad::OnLeft(bool held) {
  left_ = held;
  WriteSteer();
}

void RideTouchPad::OnRight(bool held) {
  right_ = held;
  WriteSteer();
}

void RideTouchPad::WriteSteer() {
  // Both sides held cancel out: 1 - 1 = 0. Letting go of left then gives 1 - 0 = 1, full right.
  if (BikeControl* bike = Bike()) bike->steerAmount = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
}

void RideTouchPad::Update() {
  using engine::Input;
  using engine::Key;
  auto edge = [](Key a, Key b, void (RideTouchPad::*handler)(bool), RideTouchPad& pad) {
    if (Input::GetKeyDown(a) || Input::GetKeyDown(b)) (pad.*handler)(true);
    // A pair counts as released only when both keys are up: with Up and W held, letting go of Up
    // sends nothing.
    if ((Input::GetKeyUp(a) || Input::GetKeyUp(b)) && !Input::GetKey(a) && !Input::GetKey(b)) (pad.*handler)(false);
  };
  edge(Key::Up, Key::W, &RideTouchPad::OnThrottle, *this);
  edge(Key::Down, Key::S, &RideTouchPad::OnBrake, *this);
  edge(Key::Left, Key::A, &RideTouchPad::OnLeft, *this);
  edge(Key::Right, Key::D, &RideTouchPad::OnRight, *this);
}

// Hidden at the finish: nothing stays held.
void RideTouchPad::OnDisable() {
  left_ = right_ = false;
  if (BikeControl* bike = Bike()) bike->accelFwd = bike->accelBack = bike->steerAmount = 0.0f;
}
