// BikeControl: the component that makes one motorbike drive. It builds the two wheel colliders at creation,
// turns input into gearbox, engine, torque, brakes, grip, nitro and wheelie power every physics step, and
// leans, wheelies and flips the visible body every frame.
#pragma once

#include <array>

#include "bike/bike_effects.h"
#include "bike/bike_setting.h"
#include "core/enums.h"
#include "platform/physics.h"
#include "platform/wheel_collider.h"

class BikeControl : public engine::Component {
 public:
  static void Describe(engine::FieldTable<BikeControl>& fields);  // for scene data and cloning
  ControlMode controlMode = ControlMode::simple;
  bool activeControl = false;
  BikeWheels bikeWheels;
  BikeLights bikeLights;
  BikeSounds bikeSounds;
  BikeParticles bikeParticles;
  std::array<engine::Ref<engine::GameObject>, 4> Particle;
  BikeSetting bikeSetting;
  engine::Quat SteerRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool grounded = true;
  float MotorRotation = 0.0f;
  bool crash = false;
  float steer = 0.0f;
  bool brake = false;
  float slip = 0.0f;
  bool Backward = false;
  float steer2 = 0.0f;
  float accel = 0.0f;
  bool shifmotor = false;
  float curTorque = 100.0f;
  float powerShift = 100.0f;
  bool shift = false;
  bool NosBool = false;
  float flipRotate = 0.0f;
  float speed = 0.0f;
  std::array<float, 22> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                        0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
  float efficiencyTableStep = 250.0f;
  float shiftDelay = 0.0f;
  float Pitch = 0.0f, PitchDelay = 0.0f;
  float shiftTime = 0.0f;
  int currentGear = 0;
  bool NeutralGear = true;
  float motorRPM = 0.0f;
  float wantedRPM = 0.0f;
  float w_rotate = 0.0f;
  engine::Ref<engine::Rigidbody> myRigidbody;
  bool shifting = false;
  float Wheelie = 0.0f;
  engine::Quat deltaRotation1{1.0f, 0.0f, 0.0f, 0.0f}, deltaRotation2{1.0f, 0.0f, 0.0f, 0.0f};
  float accelFwd = 0.0f, accelBack = 0.0f;
  float steerAmount = 0.0f;
  std::array<WheelComponent, 2> wheels;  // 0 front (steered), 1 rear (driven)

  static constexpr int kFront = 0;
  static constexpr int kRear = 1;
  static constexpr float kSpeedFactor = 2.7f;  // speedometer units per m/s

  void ShiftUp();
  void ShiftDown();
  // Puts the bike at a respawn point, upright, facing yaw 90, frozen as a kinematic body.
  void SetCurrentPosition(engine::Transform& point);
  // On: a free body with gravity and no rotation; off: kinematic and weightless.
  void SetGravity(bool on);

  // The engine-efficiency band of an engine speed (clamped to the table).
  float Efficiency(float rpm) const;
  // The engine speed after one step: smoothed towards |driven wheel rpm x ratio|, with the rev limiter.
  static float NextEngineSpeed(float current, float wheelRpm, float ratio);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  BikeEffects& effects() { return *effects_; }

 private:
  WheelComponent SetWheelComponent(engine::Transform& wheel, engine::Transform& axle, bool drive, float maxSteer);
  void ReadInput();
  void AutomaticGearbox();
  void WheelPass(int index, float dt, float& rpmSum, int& drivenCount);
  void ApplyTorques(float driveTorque);
  float GearRatio() const;

  BikeEffects* effects_ = &BikeEffects::None();
};
