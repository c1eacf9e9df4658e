// On the walking rider: keeps the stands whose zones the rider is inside, in order of entry, and tells the
// garage which one the rider is at. A stand is listed once however often its zone reports an entry, and
// leaving the stand in use while still inside another offers that other one.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/pick_motor.h"
#include "platform/physics.h"
#include "platform/scene.h"

class PlayerManager : public engine::Component {
 public:
  std::int32_t CurrentMotor = 0;  // ID of the stand the rider is at
  std::vector<engine::Ref<PickMotor>> availableInteractiveObjects;  // in order of entry
  engine::Ref<PickMotor> interacted;  // the head of the list when a stand was last chosen

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void EnterStand(PickMotor& stand);
  void LeaveStand(PickMotor& stand);

 private:
  void DropGone();
  void ChooseHead();
};
