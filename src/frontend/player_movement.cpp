/*
 * Feeds the walking controller once per frame from the joystick and the input axes. Without a
 * CharacterController, Start logs it and Update does nothing.
 */
#include "frontend/player_movement.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "frontend/garage_manager.h"
#include "platform/engine.h"
#include "platform/input.h"

void PlayerMovement::Describe(engine::FieldTable<PlayerMovement>& fields) {
  fields.field("joystick", &PlayerMovement::joystick);
}

// On a tie the stick wins. A stick at 0.5 with an axis at -0.8 gives -0.8, sign included.
float PlayerMovement::Combine(float stick, float axis) {
  return std::clamp(std::abs(axis) > std::abs(stick) ? axis : stick, -1.0f, 1.0f);
}

void PlayerMovement::Start() {
  controller_ = gameObject().GetComponent<engine::CharacterController>();
  if (!controller_) engine::Log("PlayerMovement: " + gameObject().name() + " has no CharacterController");
  // A joystick set in the scene is kept; the garage's is taken only if the garage is already
  // registered.
  if (!joystick)
    if (GarageManager* garage = Config::garageManager.get()) joystick = garage->LeftJoystick;
}

void PlayerMovement::Update() {
  if (!controller_) return;
  engine::Joystick* stick = joystick.get();
  float h = stick ? stick->Horizontal() : 0.0f;
  float v = stick ? stick->Vertical() : 0.0f;
  controller_->SetInput(Combine(h, engine::Input::GetAxis("Horizontal")), Combine(v, engine::Input::GetAxis("Vertical")));
}
