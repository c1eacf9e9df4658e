// The records a bike template fills in: wheel and axle transforms, wheel setting, the bike's tuning, and
// the references its effects use (lights, sound objects, particles, ground surfaces).
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/wheel_collider.h"

struct ConnectWheel {
  engine::Ref<engine::Transform> wheelFront, wheelBack;  // the visible wheels, which spin
  engine::Ref<engine::Transform> AxleFront, AxleBack;    // carry the wheels, move with the suspension
  static void Describe(engine::FieldTable<ConnectWheel>& fields);
};

struct WheelSetting {
  float Radius = 0.3f;
  float Weight = 1000.0f;  // wheel mass
  float Distance = 0.2f;   // suspension travel each way
  static void Describe(engine::FieldTable<WheelSetting>& fields);
};

struct BikeWheels {
  ConnectWheel wheels;
  WheelSetting setting;
  static void Describe(engine::FieldTable<BikeWheels>& fields);
};

struct BikeLights {
  std::vector<engine::Ref<engine::Light>> brakeLights;
  static void Describe(engine::FieldTable<BikeLights>& fields);
};

// The objects that carry the bike's sound sources.
struct BikeSounds {
  engine::Ref<engine::GameObject> IdleEngine, LowEngine, HighEngine, lowCrash, nitro, switchGear;
  static void Describe(engine::FieldTable<BikeSounds>& fields);
};

struct BikeParticles {
  const engine::Template* brakeParticlePrefab = nullptr;
  engine::Ref<engine::GameObject> shiftParticle1, shiftParticle2;
  static void Describe(engine::FieldTable<BikeParticles>& fields);
};

struct HitGround {
  std::string tag = "street";
  bool grounded = false;  // the surface throws dust when ridden over fast
  std::string brakeSound, groundSound;
  engine::Vec4 brakeColor{1.0f};
  static void Describe(engine::FieldTable<HitGround>& fields);
};

struct BikeSetting {
  std::vector<HitGround> hitGround;
  std::vector<engine::Ref<engine::Transform>> cameraSwitchView;
  engine::Ref<engine::Transform> MainBody;
  engine::Ref<engine::Transform> bikeSteer;
  float maxWheelie = 40.0f;
  float speedWheelie = 30.0f;
  float slipBrake = 3.0f;
  float springs = 35000.0f;
  float dampers = 4000.0f;
  float bikePower = 120.0f;
  float shiftPower = 150.0f;
  float brakePower = 8000.0f;
  engine::Vec3 shiftCentre{0.0f, -0.6f, 0.0f};
  float maxSteerAngle = 30.0f;
  float maxTurn = 1.5f;
  float shiftDownRPM = 1500.0f;
  float shiftUpRPM = 4000.0f;
  float idleRPM = 700.0f;
  float stiffness = 1.0f;
  bool automaticGear = true;
  std::vector<float> gears{-10.0f, 9.0f, 6.0f, 4.5f, 3.0f, 2.5f};
  float LimitBackwardSpeed = 60.0f;
  float LimitForwardSpeed = 220.0f;
  static void Describe(engine::FieldTable<BikeSetting>& fields);
};

// One wheel as the controller drives it, built at creation.
struct WheelComponent {
  engine::Ref<engine::Transform> wheel;
  engine::Ref<engine::Transform> axle;
  engine::Ref<engine::WheelCollider> collider;
  engine::Vec3 startPos{0.0f};
  float rotation = 0.0f;
  float maxSteer = 0.0f;
  bool drive = false;
};
