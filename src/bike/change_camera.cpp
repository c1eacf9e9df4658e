// The zone slows the game clock for timeFollow game seconds (so timeFollow / timeSlow real seconds), tweens
// the camera to its viewpoint and narrows the view, then gives the camera back and switches itself off.
#include "bike/change_camera.h"

#include "bike/bike_camera.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/time.h"
#include "platform/tween.h"

void ChangeCamera::Describe(engine::FieldTable<ChangeCamera>& fields) {
  fields.field("CameraPosition", &ChangeCamera::CameraPosition)
      .field("timeFollow", &ChangeCamera::timeFollow)
      .field("timeSlow", &ChangeCamera::timeSlow)
      .field("timeChange", &ChangeCamera::timeChange)
      .method("CameraSlow", &ChangeCamera::CameraSlow);
}

namespace {
constexpr float kSlowFieldOfView = 30.0f;
constexpr float kSlowMotionFovTween = 1.0f;  // s

void TweenFieldOfView(engine::Camera& camera, float to) {
  engine::Ref<engine::Camera> ref(&camera);
  engine::Tweens::Value(camera.gameObject(), camera.fieldOfView, to, kSlowMotionFovTween, [ref](float v) {
    if (engine::Camera* c = ref.get()) c->fieldOfView = v;
  });
}

}  // namespace

// A member, not a free function of this file: Clang 14 cannot emit a coroutine with internal linkage here.
engine::Routine ChangeCamera::EndSlowMotion() {
  co_await engine::WaitForSeconds{timeFollow};
  isSlow = false;
  if (engine::Camera* c = camera.get()) TweenFieldOfView(*c, 60.0f);
  engine::Time::setTimeScale(1.0f);
  gameObject().SetActive(false);
}

void ChangeCamera::Awake() { Config::changeCamera = this; }

void ChangeCamera::Start() {
  Objectcamera = engine::GameObject::Find("Main Camera");
  if (Objectcamera) {
    camera = Objectcamera->GetComponent<engine::Camera>();
    enableCam = Objectcamera->GetComponent<BikeCamera>();
  }
}

void ChangeCamera::CameraSlow() {
  // The bike's wheels and body may all enter in one step; the zone plays once.
  if (isSlow) return;
  engine::Log("Check Collider");
  // With several zones in a level the ride camera must watch the running one, not the last one created,
  // or it would chase the bike while this zone flies the camera out.
  Config::changeCamera = this;
  // The bike the ride camera follows is the one the ride set-up spawned; it may be set up after our Start.
  if (!player && enableCam && enableCam->target) {
    player = enableCam->target;
    RigidPlayer = player->gameObject().GetComponent<engine::Rigidbody>();
  }
  isSlow = true;
  if (Objectcamera && CameraPosition) engine::Tweens::Move(*Objectcamera, CameraPosition->position(), timeChange);
  if (camera) TweenFieldOfView(*camera, kSlowFieldOfView);
  engine::Time::setTimeScale(timeSlow);
  engine::StartCoroutine(*this, EndSlowMotion());
}

void ChangeCamera::LateUpdate() {
  if (!isSlow || !Objectcamera) return;
  engine::Vec3 bike = RigidPlayer ? RigidPlayer->position() : (player ? player->position() : engine::Vec3(0.0f));
  if (!RigidPlayer && !player) return;
  engine::Transform& cam = Objectcamera->transform();
  engine::Vec3 look = bike - cam.position();
  if (glm::length(look) < 1e-4f) return;
  cam.setRotation(engine::mathf::Lerp(cam.rotation(), engine::mathf::LookRotation(look), 0.1f));
}
