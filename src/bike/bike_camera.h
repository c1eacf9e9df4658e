// BikeCamera: the ride camera on "Main Camera". It follows the bike from behind or sits at one of the bike's
// fixed viewpoints, widens its field of view with speed, watches the rider while he is off the bike or a
// slow-motion zone runs, drives the dashboard, and hosts the handlers the riding controls call.
#pragma once

#include <vector>

#include "bike/bike_ui_class.h"
#include "bike/drawn_pose.h"
#include "platform/physics.h"
#include "platform/render.h"

class BikeControl;

class BikeCamera : public engine::Component {
 public:
  static void Describe(engine::FieldTable<BikeCamera>& fields);  // for scene data and cloning
  engine::Ref<engine::Transform> target;    // the bike root being followed
  engine::Ref<engine::Transform> BikerMan;  // watched while the rider is off the bike
  engine::Ref<engine::Camera> camera;
  float smooth = 0.3f;    // smoothing time of the chase angles (s)
  float distance = 5.0f;  // chase distance behind the bike (m)
  float height = 1.0f;    // chase pivot above the bike root (m)
  float Angle = 20.0f;    // extra pitch of the chase view (degrees)
  std::vector<engine::Ref<engine::Transform>> cameraSwitchView;
  BikeUIClass BikeUI;
  int lineOfSightMask = 0;  // layers that shorten the chase distance; none by default
  float yVelocity = 0.0f, xVelocity = 0.0f;  // smoothing state of yaw and pitch (degrees/s)
  int Switch = 0;                            // 0 chase view, k >= 1 fixed viewpoint k-1
  int gearst = 0;
  float thisAngle = -150.0f;  // rev-needle angle (degrees)
  float restTime = 0.0f;      // cool-down of the upright reset (s)
  engine::Ref<engine::Rigidbody> myRigidbody;
  engine::Ref<BikeControl> bikeScript;
  int PLValue = 0;  // light-bar switch state, 0 or 1

  // Points the camera at a spawned bike and the rider on it (the ride set-up passes its first spawned bike
  // and its rider). The rider is watched by his second child, the body the ragdoll throws.
  void SetupCamera(engine::Transform* bike, engine::Transform* rider);

  // The riding controls' handlers: each writes one input of the bike's controller.
  void BikeAccelForward(float amount);
  void BikeAccelBack(float amount);
  void BikeSteer(float amount);
  void BikeHandBrake(bool held);
  void BikeShift(bool held);
  void NoS(bool held);

  void CameraSwitch();
  // Turns the bike upright along the camera's heading, at most once per 2 s.
  void RestBike();
  void PoliceLightSwitch();
  // How far the chase view may sit from start along direction before something in lineOfSightMask (m).
  float AdjustLineOfSight(const engine::Vec3& start, const engine::Vec3& direction) const;
  void ShowBikeUI();

  void Awake() override;
  void Update() override;

 private:
  bool SlowMotionRunning() const;
  void EaseFieldOfView(float speed, float dt);
  void ChaseView(float dt);

  // The chase view's angles as set last frame (degrees, 0..360), and the rotation they gave: read back
  // while nothing else has turned the camera, instead of taking the rotation apart into angles again.
  engine::Vec3 chaseAngles_{0.0f};
  engine::Quat chaseRotation_{0.0f, 0.0f, 0.0f, 0.0f};
  DrawnPose drawnBike_, drawnRider_;  // where the followed bike and the watched rider are drawn

  // The dashboard texts last formatted, and what they were formatted from (empty: not yet).
  int shownSpeed_ = 0;
  char shownSpeedDigits_[16] = {};
  struct GearKey {
    bool automatic = false, neutral = false;
    int gear = 0;
    bool moving = false;
    bool operator==(const GearKey&) const = default;
  };
  GearKey shownGearKey_;
  GearDisplay shownGear_{{}, dashboard::kWhite};
  float shownNeedleAngle_ = 0.0f;                            // degrees
  engine::Quat shownNeedleRotation_{0.0f, 0.0f, 0.0f, 0.0f};  // none: not turned yet
};
