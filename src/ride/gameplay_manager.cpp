#include "ride/gameplay_manager.h"

#include <string>

#include "bike/chase_camera.h"
#include "core/config.h"
#include "core/manager.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "ride/level_free_manager.h"
#include "ride/physic_motor.h"

void GameplayManager::Describe(engine::FieldTable<GameplayManager>& fields) {
  fields.field("_timeReset", &GameplayManager::_timeReset)
      .field("bikeControll", &GameplayManager::bikeControll)
      .field("CharControll", &GameplayManager::CharControll)
      .field("FxCoin", &GameplayManager::FxCoin)
      .field("SfxCoin", &GameplayManager::SfxCoin)
      .method("DefaultMotor", &GameplayManager::DefaultMotor)
      .method("LinkIK", &GameplayManager::LinkIK);
}

void GameplayManager::Awake() { Config::gameplayManager = this; }

void GameplayManager::Start() {
  if (Manager::instance) {
    CurrentMotor = Manager::instance->dataMotor.currentMotor;
    CurrentCharacter = Manager::instance->dataCharacter.currentCharacter;
  }
  if (!Config::levelManager) {
    engine::Log("GameplayManager: the scene has no level catalogue");
    return;
  }
  Config::levelManager->InitLevel();
  Config::levelManager->LoadLevel();
  DefaultMotor();
}

void GameplayManager::DefaultMotor() {
  Itemlevel* level = Config::levelManager ? Config::levelManager->CurrentItemlevel() : nullptr;
  if (!level || !level->informationLevel.SpawnMotor) return;
  if (CurrentMotor < 0 || CurrentMotor >= static_cast<int>(bikeControll.size()) ||
      !bikeControll[static_cast<size_t>(CurrentMotor)]) {
    engine::Log("GameplayManager: no bike template for bike " + std::to_string(CurrentMotor));
    return;
  }
  engine::Transform& spawn = *level->informationLevel.SpawnMotor;
  engine::GameObject* clone = engine::Instantiate(*bikeControll[static_cast<size_t>(CurrentMotor)], spawn.position(),
                                                  engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  Bike = clone->GetComponent<BikeControl>();
  if (!Bike) {
    engine::Log("GameplayManager: bike template " + std::to_string(CurrentMotor) + " has no BikeControl");
    return;
  }
  // Bike templates without a contact handler get one here, so every ridden bike reacts to the track.
  PhysicMotor* contacts = clone->GetComponent<PhysicMotor>();
  if (!contacts) {
    contacts = &clone->AddComponent<PhysicMotor>();
    contacts->FxCoin = FxCoin;
    contacts->SfxCoin = SfxCoin;
  }
  if (Config::physicMotor) Config::physicMotor->CurrentPosition = &spawn;
  // The body is told too: it keeps its own pose and would otherwise carry on facing the template's way.
  const engine::Quat heading = engine::mathf::Euler(0.0f, 90.0f, 0.0f);
  clone->transform().setRotation(heading);
  if (auto* body = clone->GetComponent<engine::Rigidbody>()) body->setRotation(heading);
  _CharacterRip = clone->GetComponent<CharacterRip>();
  Bike->controlMode = ControlMode::touch;
  Bike->activeControl = false;
  engine::StartCoroutine(*this, TimeReset(_timeReset));
  if (CurrentCharacter >= 0 && CurrentCharacter < static_cast<int>(CharControll.size()) &&
      CharControll[static_cast<size_t>(CurrentCharacter)]) {
    const engine::Template& rider = *CharControll[static_cast<size_t>(CurrentCharacter)];
    Char = engine::Instantiate(rider, engine::Vec3(0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    LinkIK();
    ListCharacter.push_back(Char);
  }
  ListMotor.push_back(Bike);
  SetupCamera();
}

// The rider's hand, foot, body and ray-check targets are taken from the bike's attachment points once the
// rider component exists; until then the rider is only placed.
void GameplayManager::LinkIK() {
  if (!_CharacterRip || !Char) return;
}

engine::Routine GameplayManager::TimeReset(float time) {
  co_await engine::WaitForSeconds{time};
  if (Bike) Bike->activeControl = true;
}

void GameplayManager::SetupCamera() {
  engine::GameObject* camera = engine::GameObject::Find("Main Camera");
  if (!camera || !Bike) return;
  if (auto* chase = camera->GetComponent<ChaseCamera>()) chase->target = &Bike->transform();
}
