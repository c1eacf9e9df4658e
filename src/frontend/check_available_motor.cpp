/*
 * Collects the stands among the direct children and sets their owned markers once, at Start. A
 * stand is matched to a bike by its position in the collected list, not by its ID, so the order of
 * the children has to follow the bike list.
 */
#include "frontend/check_available_motor.h"

#include <string>

#include "core/manager.h"
#include "platform/engine.h"

void CheckAvailableMotor::Start() {
  listavailable.clear();
  for (engine::Transform* child : transform().children())
    if (PickMotor* stand = child->gameObject().GetComponent<PickMotor>()) listavailable.emplace_back(stand);
  Manager* manager = Manager::instance.get();
  if (!manager) {
    engine::Log("CheckAvailableMotor: no player data is loaded");
    return;
  }
  const auto& motos = manager->dataMotor.motos;
  for (size_t k = 0; k < listavailable.size(); ++k) {
    PickMotor* stand = listavailable[k].get();
    if (!stand || !stand->Available) continue;
    // A stand beyond the end of the list has no ownership to show, so its marker is hidden.
    if (k >= motos.size()) {
      engine::Log("CheckAvailableMotor: stand " + std::to_string(k) + " has no entry in the bike list");
      stand->Available->SetActive(false);
      continue;
    }
    stand->Available->SetActive(motos[k].Active);
  }
}
