/*
 * Turns trigger events into a list of stands and passes its head to the garage. Entering only
 * updates the list and the state; the garage hears of the stand from Update, which repeats the
 * call every frame while the list is not empty. Leaving and switching off tell the garage at once.
 * Stands are held as Refs, and emptied ones are removed before a head is chosen.
 */
#include "frontend/player_manager.h"

#include <algorithm>

#include "core/config.h"
#include "frontend/garage_manager.h"

namespace {

// Null for a collider whose object has no PickMotor, which is how other trigger zones are ignored.
PickMotor* StandOf(engine::Collider& zone) { return zone.gameObject().GetComponent<PickMotor>(); }

}  // namespace

void PlayerManager::Start() { Config::playerManager = this; }

void PlayerManager::OnTriggerEnter(engine::Collider& other) {
  if (PickMotor* stand = StandOf(other)) EnterStand(*stand);
}

void PlayerManager::OnTriggerExit(engine::Collider& other) {
  if (PickMotor* stand = StandOf(other)) LeaveStand(*stand);
}

// A new stand goes to the back, so a rider inside A who also enters B stays with A.
void PlayerManager::EnterStand(PickMotor& stand) {
  DropGone();
  auto& list = availableInteractiveObjects;
  bool listed = std::any_of(list.begin(), list.end(), [&](const engine::Ref<PickMotor>& s) { return s.get() == &stand; });
  if (!listed) list.emplace_back(&stand);
  Config::_StatePlayer = STATEPLAYER::Getinmotor;
  ChooseHead();
}

void PlayerManager::LeaveStand(PickMotor& stand) {
  auto& list = availableInteractiveObjects;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const engine::Ref<PickMotor>& s) { return !s || s.get() == &stand; }),
             list.end());
  Config::_StatePlayer = STATEPLAYER::Getoutmotor;
  // The buttons are taken down even when another stand remains; that stand is then offered afresh
  // below. Inside A and B, leaving A hides the buttons and brings them back for B.
  if (GarageManager* garage = Config::garageManager.get()) garage->UIGetMotor(STATEPLAYER::Getoutmotor);
  if (list.empty()) {
    interacted = nullptr;
    return;
  }
  // Still inside another stand's zone: offer that one rather than leaving the rider with no buttons.
  Config::_StatePlayer = STATEPLAYER::Getinmotor;
  ChooseHead();
  if (GarageManager* garage = Config::garageManager.get()) garage->InterractWithMotor(interacted.get());
}

void PlayerManager::Update() {
  DropGone();
  if (availableInteractiveObjects.empty()) return;
  // The reference is empty here if the chosen stand has gone while others remain listed.
  if (!interacted) ChooseHead();
  if (GarageManager* garage = Config::garageManager.get()) garage->InterractWithMotor(interacted.get());
}

void PlayerManager::OnDisable() {
  // Switched off, the rider is in no zone; switched on again, the zones report it afresh.
  bool wasIn = !availableInteractiveObjects.empty();
  availableInteractiveObjects.clear();
  interacted = nullptr;
  if (!wasIn) return;
  Config::_StatePlayer = STATEPLAYER::Getoutmotor;
  if (GarageManager* garage = Config::garageManager.get()) garage->UIGetMotor(STATEPLAYER::Getoutmotor);
}

void PlayerManager::DropGone() {
  auto& list = availableInteractiveObjects;
  list.erase(std::remove_if(list.begin(), list.end(), [](const engine::Ref<PickMotor>& s) { return !s; }), list.end());
}

// Dereferences the head without a check, so callers must have removed emptied references first.
void PlayerManager::ChooseHead() {
  if (availableInteractiveObjects.empty()) return;
  interacted = availableInteractiveObjects.front();
  CurrentMotor = interacted->ID;
}
