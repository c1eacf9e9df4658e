// The ride camera's frame: keys, reset cool-down, dashboard, field of view, then one of three views.
#include "bike/bike_camera.h"

#include <cstdio>
#include <string>

#include "bike/bike_control.h"
#include "bike/change_camera.h"
#include "bike/police_lights.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/shown_pose.h"
#include "platform/time.h"

using engine::Vec3;
using engine::mathf::Clamp;

void BikeCamera::Describe(engine::FieldTable<BikeCamera>& fields) {
  fields.field("target", &BikeCamera::target)
      .field("BikerMan", &BikeCamera::BikerMan)
      .field("smooth", &BikeCamera::smooth)
      .field("distance", &BikeCamera::distance)
      .field("height", &BikeCamera::height)
      .field("Angle", &BikeCamera::Angle)
      .field("cameraSwitchView", &BikeCamera::cameraSwitchView)
      .field("BikeUI", &BikeCamera::BikeUI)
      .field("lineOfSightMask", &BikeCamera::lineOfSightMask)
      .method("BikeAccelForward", &BikeCamera::BikeAccelForward)
      .method("BikeAccelBack", &BikeCamera::BikeAccelBack)
      .method("BikeSteer", &BikeCamera::BikeSteer)
      .method("BikeHandBrake", &BikeCamera::BikeHandBrake)
      .method("BikeShift", &BikeCamera::BikeShift)
      .method("NoS", &BikeCamera::NoS)
      .method("CameraSwitch", &BikeCamera::CameraSwitch)
      .method("RestBike", &BikeCamera::RestBike)
      .method("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch);
}

namespace {
constexpr float kResetCoolDown = 2.0f;      // s between two upright resets
constexpr float kFieldOfViewTween = 0.5f;   // s
constexpr float kNitroBarTween = 1.0f;      // s
constexpr float kChasePitchReadBack = 89.5f;  // degrees of chase pitch within which its angles are kept
}  // namespace

void BikeCamera::Awake() {
  Config::bikeCamera = this;
  camera = GetComponent<engine::Camera>();
}

void BikeCamera::SetupCamera(engine::Transform* bike, engine::Transform* rider) {
  target = bike;
  bikeScript = bike ? bike->gameObject().GetComponent<BikeControl>() : nullptr;
  myRigidbody = bike ? bike->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
  cameraSwitchView.clear();
  if (bikeScript) cameraSwitchView = bikeScript->bikeSetting.cameraSwitchView;
  // The rider's pelvis is what a thrown rider's ragdoll carries along; a rider without that bone is
  // looked at through its second child, or itself.
  engine::Transform* hips = rider ? rider->Find("Armature/Root/Hips") : nullptr;
  BikerMan = hips ? hips : (rider && rider->childCount() > 1) ? rider->GetChild(1) : rider;
}

// ---- riding controls -------------------------------------------------------------------------------------

void BikeCamera::BikeAccelForward(float amount) {
  if (bikeScript) bikeScript->accelFwd = amount;
}
void BikeCamera::BikeAccelBack(float amount) {
  if (bikeScript) bikeScript->accelBack = amount;
}
void BikeCamera::BikeSteer(float amount) {
  if (bikeScript) bikeScript->steerAmount = amount;
}
void BikeCamera::BikeHandBrake(bool held) {
  if (bikeScript) bikeScript->brake = held;
}
void BikeCamera::BikeShift(bool held) {
  if (bikeScript) bikeScript->shift = held;
}
void BikeCamera::NoS(bool held) {
  if (bikeScript) bikeScript->NosBool = held;
}

// ---- buttons ---------------------------------------------------------------------------------------------

void BikeCamera::CameraSwitch() {
  ++Switch;
  if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera::RestBike() {
  if (restTime != 0.0f || !myRigidbody) return;
  myRigidbody->MoveRotation(engine::mathf::Euler(0.0f, transform().eulerAngles().y, 0.0f));
  restTime = kResetCoolDown;
}

void BikeCamera::PoliceLightSwitch() {
  PoliceLights* bar = target ? target->gameObject().GetComponent<PoliceLights>() : nullptr;
  if (!bar) return;
  PLValue = PLValue + 1 == 2 ? 0 : PLValue + 1;
  bar->activeLight = PLValue == 1;
}

float BikeCamera::AdjustLineOfSight(const Vec3& start, const Vec3& direction) const {
  engine::RaycastHit hit;
  if (lineOfSightMask != 0 && engine::Physics::Raycast(start, direction, hit, distance, lineOfSightMask))
    return hit.distance;
  return distance;
}

// ---- every frame -----------------------------------------------------------------------------------------

bool BikeCamera::SlowMotionRunning() const {
  ChangeCamera* zone = Config::changeCamera.get();
  return zone && zone->isSlow;
}

void BikeCamera::Update() {
  if (!target) return;
  float dt = engine::Time::deltaTime();
  const engine::InputState& keys = engine::Engine::current().input();  // once for the frame's three keys
  if (keys.GetKeyDown(engine::Key::G)) RestBike();
  if (keys.GetKeyDown(engine::Key::E)) PoliceLightSwitch();
  if (restTime != 0.0f) restTime = engine::mathf::MoveTowards(restTime, 0.0f, dt);
  ShowBikeUI();
  float speed = bikeScript ? bikeScript->speed : 0.0f;
  bool slow = SlowMotionRunning();
  if (!slow) EaseFieldOfView(speed, dt);
  if (keys.GetKeyDown(engine::Key::C)) CameraSwitch();

  bool crash = bikeScript && bikeScript->crash;
  if (crash || slow) {
    if (BikerMan) {
      Vec3 watched;
      engine::Quat unused;
      drawnRider_.Of(*BikerMan, watched, unused);
      transform().LookAt(watched);
    }
  } else if (Switch >= 1 && Switch <= static_cast<int>(cameraSwitchView.size())) {
    engine::Transform* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get();
    if (view) {
      transform().setPosition(engine::ShownPose::Position(*view));
      transform().setRotation(engine::mathf::Lerp(transform().rotation(), engine::ShownPose::Rotation(*view), dt * 5.0f));
    }
  } else {
    ChaseView(dt);
  }
}

// A 0.5 s tween towards 60 + speed / 10, started again every frame from where the last one had got to: the
// view widens smoothly with speed (90 at speed 300). The zone owns the field of view while slow motion runs.
void BikeCamera::EaseFieldOfView(float speed, float dt) {
  if (!camera) return;
  float wanted = 60.0f + speed / 10.0f;
  float& fov = camera->fieldOfView;
  fov += (wanted - fov) * Clamp(dt / kFieldOfViewTween, 0.0f, 1.0f);
}

// The views follow the bike as it is drawn, between its physics steps: following the simulated pose, the
// camera would stand still on some frames and jump on others while the bike glides.
void BikeCamera::ChaseView(float dt) {
  if (dt <= 0.0f) return;
  engine::Transform& me = transform();
  engine::Quat now = me.rotation();
  Vec3 own = now == chaseRotation_ ? chaseAngles_ : me.eulerAngles();
  Vec3 shownPosition;
  engine::Quat shownRotation;
  drawnBike_.Of(*target, shownPosition, shownRotation);
  // The bike's roll plays no part, and the view has none.
  engine::Vec2 bike = engine::mathf::ToEulerPitchYaw(shownRotation);
  float pitch = engine::mathf::Repeat(engine::mathf::SmoothDampAngle(own.x, bike.x + Angle, xVelocity, smooth, dt), 360.0f);
  float yaw = engine::mathf::Repeat(engine::mathf::SmoothDampAngle(own.y, bike.y, yVelocity, smooth, dt), 360.0f);
  me.setRotation(engine::mathf::EulerPitchYaw(pitch, yaw));
  engine::Quat turned = me.rotation();
  // Pitched up past the vertical (or nearly), taking the rotation apart gives other angles (yaw half a turn
  // round): read back from the rotation then, as before.
  bool sameBack = pitch < kChasePitchReadBack || pitch > 360.0f - kChasePitchReadBack;
  chaseAngles_ = Vec3(pitch >= 360.0f ? 0.0f : pitch, yaw >= 360.0f ? 0.0f : yaw, 0.0f);
  chaseRotation_ = sameBack ? turned : engine::Quat(0.0f, 0.0f, 0.0f, 0.0f);
  Vec3 back = turned * Vec3(0.0f, 0.0f, -1.0f);
  Vec3 pivot = shownPosition + Vec3(0.0f, height, 0.0f);
  me.setPosition(pivot + back * AdjustLineOfSight(pivot, back));
}

void BikeCamera::ShowBikeUI() {
  BikeControl* bike = bikeScript.get();
  if (!bike) return;
  gearst = bike->currentGear;
  // The texts are formatted again only when what they show changes; a text something else has written
  // over is put right all the same.
  if (engine::Text* t = BikeUI.speedText.get()) {
    int shown = static_cast<int>(bike->speed);
    if (shown != shownSpeed_ || shownSpeedDigits_[0] == '\0') {
      std::snprintf(shownSpeedDigits_, sizeof shownSpeedDigits_, "%d", shown);
      shownSpeed_ = shown;
    }
    if (t->text != shownSpeedDigits_) t->text.assign(shownSpeedDigits_);
  }
  if (engine::Text* t = BikeUI.GearText.get()) {
    // The gear display reads the speed only as moving (above 1) or not.
    GearKey key{bike->bikeSetting.automaticGear, bike->NeutralGear, gearst, bike->speed > 1.0f};
    if (key != shownGearKey_ || shownGear_.label[0] == '\0') {
      shownGear_ = dashboard::Gear(key.automatic, key.neutral, key.gear, bike->speed);
      shownGearKey_ = key;
    }
    if (t->text != shownGear_.label) t->text.assign(shownGear_.label);
    t->color = shownGear_.color;
  }
  thisAngle = dashboard::NeedleAngle(bike->motorRPM);
  // Turned again only when the angle moves (the needle stands still at rest and pinned at the top).
  if (engine::Image* needle = BikeUI.tachometerNeedle.get()) {
    engine::Transform& n = needle->transform();
    if (thisAngle != shownNeedleAngle_ || n.localRotation() != shownNeedleRotation_) {
      n.setLocalEulerAngles(Vec3(0.0f, 0.0f, -thisAngle));
      shownNeedleAngle_ = thisAngle;
      shownNeedleRotation_ = n.localRotation();
    }
  }
  // A 1 s tween towards the reserve, restarted every frame like the field of view's.
  if (engine::Image* bar = BikeUI.barShiftGUI.get()) {
    float dt = engine::Time::deltaTime();
    bar->fillAmount += (bike->powerShift / 100.0f - bar->fillAmount) * Clamp(dt / kNitroBarTween, 0.0f, 1.0f);
  }
}
