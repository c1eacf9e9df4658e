/*
 * Builds the ride out of the stored selection: level first, then bike, rider and camera. Start
 * runs the chain, and DefaultMotor does most of it, filling Bike, _CharacterRip and Char as it
 * goes. LinkIK and SetupCamera read those members, so they come after the clones are made. A
 * missing level, spawn point or bike template ends the set-up early, while a missing rider only
 * leaves the bike without one.
 */
#include "ride/gameplay_manager.h"

#include <string>

#include "bike/bike_camera.h"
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
      .field("seat", &GameplayManager::seat)
      .method("DefaultMotor", &GameplayManager::DefaultMotor)
      .method("LinkIK", &GameplayManager::LinkIK);
}

void GameplayManager::Awake() { Config::gameplayManager = this; }

void GameplayManager::Start() {
  // Without a Manager both indices keep their default 0, so the first bike and the first rider are
  // used.
  if (Manager::instance) {
    CurrentMotor = Manager::instance->dataMotor.currentMotor;
    CurrentCharacter = Manager::instance->dataCharacter.currentCharacter;
  }
  if (!Config::levelManager) {
    engine::Log("GameplayManager: the scene has no level catalogue");
    return;
  }
  // The order matters: DefaultMotor asks the catalogue for the current level and its spawn point,
  // so the level has to be set up and loaded first.
  Config::levelManager->InitLevel();
  Config::levelManager->LoadLevel();
  DefaultMotor();
}

void GameplayManager::DefaultMotor() {
  Itemlevel* level = Config::levelManager ? Config::levelManager->CurrentItemlevel() : nullptr;
  if (!level || !level->informationLevel.SpawnMotor) return;
  // The stored index may lie outside the template list or point at an empty slot; both end here
  // with a log line instead of a bad access.
  if (CurrentMotor < 0 || CurrentMotor >= static_cast<int>(bikeControll.size()) ||
      !bikeControll[static_cast<size_t>(CurrentMotor)]) {
    engine::Log("GameplayManager: no bike template for bike " + std::to_string(CurrentMotor));
    return;
  }
  engine::Transform& spawn = *level->informationLevel.SpawnMotor;
  // The quaternion is given as w, x, y, z, so this is no rotation; the heading follows below, once
  // the clone is known to have a BikeControl.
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
  // Controls stay off until the coroutine started below switches them on, _timeReset seconds
  // later.
  Bike->activeControl = false;
  engine::StartCoroutine(*this, TimeReset(_timeReset));
  // An invalid rider index skips this block only: Char stays as it was, and the bike is still
  // listed and given a camera.
  if (CurrentCharacter >= 0 && CurrentCharacter < static_cast<int>(CharControll.size()) &&
      CharControll[static_cast<size_t>(CurrentCharacter)]) {
    // The rider sits on the bike's body, so he leans and pitches with it until a crash throws him off.
    engine::Transform* body = Bike->bikeSetting.MainBody.get();
    engine::Transform& on = body ? *body : clone->transform();
    engine::GameObject* rider = engine::Instantiate(*CharControll[static_cast<size_t>(CurrentCharacter)],
                                                    on.TransformPoint(seat), on.rotation(), &on);
    // The local position is written outright, so the rider sits exactly at seat relative to his
    // parent, however the call above placed him.
    if (rider) rider->transform().setLocalPosition(seat);
    Char = rider ? rider->GetComponent<BikeAnimation>() : nullptr;
    if (Char) {
      // Set before LinkIK, which adds the attachment points to the same rider.
      Char->BikeScript = Bike;
      LinkIK();
      ListCharacter.push_back(Char);
    } else {
      engine::Log("GameplayManager: rider template " + std::to_string(CurrentCharacter) + " has no BikeAnimation");
    }
  }
  ListMotor.push_back(Bike);
  SetupCamera();
}

// The bike's attachment points, in CharacterRip's order: grips, pegs, the bike's root, the ray-check point.
void GameplayManager::LinkIK() {
  // Needs both the bike's points and the rider. AllTranform must hold at least six entries in the
  // order used below, as the indices are not checked.
  if (!_CharacterRip || !Char) return;
  const auto& a = _CharacterRip->AllTranform;
  Char->IKPoints.rightHand = a[0];
  Char->IKPoints.leftHand = a[1];
  Char->IKPoints.rightFoot = a[2];
  Char->IKPoints.leftFoot = a[3];
  Char->myBike = a[4];
  Char->eventPoint = a[5];
  Char->crashSound = _CharacterRip->audioSource ? _CharacterRip->audioSource->GetComponent<engine::AudioSource>() : nullptr;
}

engine::Routine GameplayManager::TimeReset(float time) {
  // The wait hands control back to the engine, so the bike may be gone by the time this resumes;
  // hence the test after it.
  co_await engine::WaitForSeconds{time};
  if (Bike) Bike->activeControl = true;
}

void GameplayManager::SetupCamera() {
  if (!Bike) return;
  // The ride camera is given a null rider when none was seated.
  engine::Transform* rider = Char ? &Char->transform() : nullptr;
  if (Config::bikeCamera) {
    Config::bikeCamera->SetupCamera(&Bike->transform(), rider);
    return;
  }
  // A scene with the plain chase view instead of the ride camera.
  engine::GameObject* camera = engine::GameObject::Find("Main Camera");
  // The chase view follows the bike alone and has no use for the rider.
  if (auto* chase = camera ? camera->GetComponent<ChaseCamera>() : nullptr) chase->target = &Bike->transform();
}
