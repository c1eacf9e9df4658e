#include "ride/finish_zone.h"

#include "bike/chase_camera.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "ride/gameplay_manager.h"
#include "ride/level_free_manager.h"
#include "ride/ui_game_manager.h"

void FinishZone::Describe(engine::FieldTable<FinishZone>& fields) {
  fields.field("CameraPosition", &FinishZone::CameraPosition)
      .field("timeChange", &FinishZone::timeChange)
      .field("AudioWin", &FinishZone::AudioWin)
      .method("CameraWin", &FinishZone::CameraWin);
}

void FinishZone::Awake() { Config::finishZone = this; }

void FinishZone::Start() {
  Objectcamera = engine::GameObject::Find("Main Camera");
  if (Objectcamera) {
    camera = Objectcamera->GetComponent<engine::Camera>();
    enableCam = Objectcamera->GetComponent<BikeCamera>();
  }
  if (AudioWin) AudioWin->Stop();
}

// A tenth of the remaining turn each frame, so the shot settles on the bike.
void FinishZone::LateUpdate() {
  if (!isSlow || !Objectcamera || !RigidPlayer) return;
  engine::Transform& cam = Objectcamera->transform();
  engine::Vec3 d = RigidPlayer->position() - cam.position();
  if (glm::length(d) < 1e-4f) return;
  d = glm::normalize(d);
  cam.setRotation(engine::mathf::Lerp(cam.rotation(), engine::mathf::LookRotation(d, engine::Vec3(0, 1, 0)), 0.1f));
}

void FinishZone::CameraWin() {
  if (GameplayManager* gameplay = Config::gameplayManager.get()) {
    player = gameplay->Bike;
    RigidPlayer = player ? player->GetComponent<engine::Rigidbody>() : nullptr;
  }
  Win = true;
  engine::Log("Check Collider");
  isSlow = true;
  if (Objectcamera) {
    // The ride camera would pull the shot back behind the bike every frame; the win shot owns the camera.
    if (enableCam) enableCam->setEnabled(false);
    if (auto* chase = Objectcamera->GetComponent<ChaseCamera>()) chase->setEnabled(false);
    if (CameraPosition) engine::Tweens::Move(*Objectcamera, CameraPosition->position(), timeChange);
    if (camera) {
      engine::Ref<engine::Camera> cam = camera;
      engine::Tweens::Value(*Objectcamera, cam->fieldOfView, 30.0f, 1.0f, [cam](float v) {
        if (cam) cam->fieldOfView = v;
      });
    }
  }
  // The motion blur is switched off here once the ride camera carries one.
  UIGameManager* ui = Config::uiGameManager.get();
  if (ui && ui->UIController) ui->UIController->SetActive(false);
  if (Config::levelManager) Config::levelManager->CompletedLevel();
  if (ui && ui->AudioBackGroud) ui->AudioBackGroud->Stop();
  if (AudioWin) AudioWin->Play();
}
