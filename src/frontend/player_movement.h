// On the walking rider: feeds the on-screen joystick to the walking controller. On the desktop the input
// axes "Horizontal" and "Vertical" (WASD, the arrow keys, a gamepad stick) move the rider too; whichever
// of the two is pushed further wins, axis by axis.
#pragma once

#include "platform/character_controller.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class PlayerMovement : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PlayerMovement>& fields);
  engine::Ref<engine::Joystick> joystick;  // empty: the garage's LeftJoystick

  void Start() override;
  void Update() override;

  // The stronger of the two readings, kept to -1..1.
  static float Combine(float stick, float axis);

 private:
  engine::CharacterController* controller_ = nullptr;
};
