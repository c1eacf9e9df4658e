/*
 * Turns trigger contacts into ride state that others poll: RideProgress reads Dead to stop its
 * clock and CurrentPosition to choose the respawn point. It also starts ReSpawn itself with no
 * delay, while a dead zone here starts it with 2 s.
 */
#include "ride/physic_motor.h"

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "core/config.h"
#include "core/constan_tag.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/i_collider_camera.h"
#include "ride/i_win.h"
#include "ride/ui_game_manager.h"

void PhysicMotor::Describe(engine::FieldTable<PhysicMotor>& fields) {
  fields.field("Dead", &PhysicMotor::Dead)
      .field("CurrentPosition", &PhysicMotor::CurrentPosition)
      .field("FxCoin", &PhysicMotor::FxCoin)
      .field("SfxCoin", &PhysicMotor::SfxCoin);
}

void PhysicMotor::Awake() { Config::physicMotor = this; }

void PhysicMotor::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  // The interface calls come first and do not stop the tag's reaction.
  if (auto* zone = o.GetComponent<IColliderCamera>()) zone->CameraSlow();
  if (auto* finish = o.GetComponent<IWin>()) finish->CameraWin();

  if (o.CompareTag(ConstanTag::DEADZONE)) {
    EnterDeadZone();
  } else if (o.CompareTag(ConstanTag::COIN)) {
    engine::Log("Coin");
    if (FxCoin) FxCoin->Play();
    if (SfxCoin) SfxCoin->Play();
  } else if (o.CompareTag(ConstanTag::BOTTLE)) {
    // No longer a trigger, the box becomes solid to the bike.
    if (auto* box = o.GetComponent<engine::BoxCollider>()) box->isTrigger = false;
  } else if (o.CompareTag(ConstanTag::CHECKPOINT)) {
    // The latest contact wins, so riding back through an earlier checkpoint makes that one the
    // respawn point.
    CurrentPosition = &o.transform();
  }
}

void PhysicMotor::EnterDeadZone() {
  // Falling off after the finish cannot take the win away.
  if (Config::finishZone && Config::finishZone->Win) return;
  // Set before the rider is looked up, so the ride counts as dead even without a gameplay manager
  // or rider.
  Dead = true;
  GameplayManager* gameplay = Config::gameplayManager.get();
  if (BikeAnimation* rider = gameplay ? gameplay->Char.get() : nullptr) {
    rider->timer = rider->RestTime;
    rider->DisableRagdoll(true);
    if (rider->animator) rider->animator->setEnabled(false);
  }
  if (auto* bike = GetComponent<BikeControl>()) bike->crash = true;
  engine::StartCoroutine(*this, ReSpawn(2.0f));
}

engine::Routine PhysicMotor::ReSpawn(float time) {
  co_await engine::WaitForSeconds{time};
  // The HUD is looked up after the wait, because it may have gone in the meantime.
  if (Config::uiGameManager && Config::uiGameManager->UILoading) Config::uiGameManager->UILoading->SetActive(true);
}
