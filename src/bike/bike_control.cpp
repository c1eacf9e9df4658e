// The bike controller's creation, its frame update (handlebar, lean, wheelie, roll hold) and its physics
// step (input, gearbox, reverse, engine, the two wheel passes, torque and steering).
#include "bike/bike_control.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/time.h"

using engine::mathf::Clamp;
using engine::mathf::Euler;
using engine::mathf::Lerp;
using engine::mathf::LerpAngle;
using engine::mathf::MoveTowards;
using engine::Vec3;

void BikeControl::Describe(engine::FieldTable<BikeControl>& fields) {
  fields.field("controlMode", &BikeControl::controlMode)
      .field("activeControl", &BikeControl::activeControl)
      .field("bikeWheels", &BikeControl::bikeWheels)
      .field("bikeLights", &BikeControl::bikeLights)
      .field("bikeSounds", &BikeControl::bikeSounds)
      .field("bikeParticles", &BikeControl::bikeParticles)
      .field("bikeSetting", &BikeControl::bikeSetting)
      .field("efficiencyTable", &BikeControl::efficiencyTable)
      .field("efficiencyTableStep", &BikeControl::efficiencyTableStep)
      .check([](const BikeControl& bike) {
        // Creation builds the wheel colliders on these four objects.
        const ConnectWheel& c = bike.bikeWheels.wheels;
        if (!c.wheelFront || !c.wheelBack || !c.AxleFront || !c.AxleBack)
          throw engine::DataError("field 'bikeWheels': 'wheels' needs wheelFront, wheelBack, AxleFront and AxleBack");
      })
      .method("ShiftUp", &BikeControl::ShiftUp)
      .method("ShiftDown", &BikeControl::ShiftDown)
      .method("SetGravity", &BikeControl::SetGravity);
}

namespace {
float LevelTime() { return engine::Time::timeSinceLevelLoad(); }
}  // namespace

// ---- creation --------------------------------------------------------------------------------------------

WheelComponent BikeControl::SetWheelComponent(engine::Transform& wheel, engine::Transform& axle, bool drive,
                                              float maxSteer) {
  engine::GameObject& object = engine::Engine::current().world().CreateObject(wheel.gameObject().name() + "WheelCollider",
                                                                             gameObject().scene());
  object.setLayer(gameObject().layer());
  object.transform().SetParent(&transform(), true);
  object.transform().SetPositionAndRotation(wheel.position(), transform().rotation());
  WheelComponent w;
  w.collider = &object.AddComponent<engine::WheelCollider>();
  w.wheel = &wheel;
  w.axle = &axle;
  w.drive = drive;
  w.maxSteer = maxSteer;
  w.startPos = axle.localPosition();
  return w;
}

void BikeControl::Awake() {
  BikeSetting& s = bikeSetting;
  if (s.automaticGear) NeutralGear = false;
  myRigidbody = GetComponent<engine::Rigidbody>();
  if (s.bikeSteer) SteerRotation = s.bikeSteer->localRotation();
  ConnectWheel& c = bikeWheels.wheels;
  if (!c.wheelFront || !c.wheelBack || !c.AxleFront || !c.AxleBack) {
    engine::Log("BikeControl on '" + gameObject().name() + "': no wheels to drive on; switched off");
    setEnabled(false);
    return;
  }
  wheels[kFront] = SetWheelComponent(*c.wheelFront, *c.AxleFront, false, s.maxSteerAngle);
  wheels[kRear] = SetWheelComponent(*c.wheelBack, *c.AxleBack, true, 0.0f);
  for (WheelComponent& w : wheels) {
    engine::Transform& t = w.collider->transform();
    Vec3 p = t.localPosition();
    t.setLocalPosition(Vec3(0.0f, p.y, p.z));  // both wheels in the bike's centre plane
    engine::WheelCollider& col = *w.collider;
    const WheelSetting& ws = bikeWheels.setting;
    col.suspensionDistance = ws.Distance;
    col.suspensionSpring.spring = s.springs;
    col.suspensionSpring.damper = s.dampers;
    col.radius = ws.Radius;
    col.mass = ws.Weight;
    col.forwardFriction.extremumSlip = 0.4f;
    col.forwardFriction.asymptoteSlip = 0.8f;
    col.forwardFriction.asymptoteValue = 0.5f;
    col.forwardFriction.stiffness = s.stiffness;
    col.sidewaysFriction.extremumSlip = 0.2f;
    col.sidewaysFriction.asymptoteSlip = 0.5f;
    col.sidewaysFriction.asymptoteValue = 0.75f;
    col.sidewaysFriction.stiffness = s.stiffness;
  }
}

void BikeControl::Start() {
  // An effects component on the bike implements the seam; without one the bike rides silently.
  for (const auto& c : gameObject().components())
    if (auto* e = dynamic_cast<BikeEffects*>(c.get())) effects_ = e;
}

float BikeControl::GearRatio() const {
  const auto& gears = bikeSetting.gears;
  return gears[static_cast<size_t>(std::clamp(currentGear, 0, static_cast<int>(gears.size()) - 1))];
}

// ---- every frame -----------------------------------------------------------------------------------------

void BikeControl::Update() {
  BikeSetting& s = bikeSetting;
  float dt = engine::Time::deltaTime();
  if (activeControl && !s.automaticGear) {
    if (engine::Input::GetKeyDown(engine::Key::PageUp)) ShiftUp();
    if (engine::Input::GetKeyDown(engine::Key::PageDown)) ShiftDown();
  }
  steer2 = LerpAngle(steer2, -steer * s.maxSteerAngle, dt * 10.0f);
  MotorRotation = LerpAngle(MotorRotation, steer2 * s.maxTurn * Clamp(speed / 100.0f, 0.0f, 1.0f), dt * 5.0f);
  if (s.bikeSteer && wheels[kFront].collider)
    s.bikeSteer->setLocalRotation(SteerRotation * Euler(0.0f, wheels[kFront].collider->steerAngle, 0.0f));
  if (crash) {
    s.MainBody->setLocalRotation(engine::mathf::Identity());
    Wheelie = 0.0f;
    return;
  }
  float roll = transform().eulerAngles().z;
  flipRotate = (roll > 90.0f && roll < 270.0f) ? 180.0f : 0.0f;

  Wheelie = Clamp(Wheelie, 0.0f, s.maxWheelie);
  if (shifting) {
    // The rise slows with speed; a stopped bike (no speed to divide by) holds its pitch.
    if (speed > 0.0f) Wheelie += s.speedWheelie * dt / (speed / 50.0f);
  } else {
    Wheelie = MoveTowards(Wheelie, 0.0f, 2.0f * s.speedWheelie * dt * 1.3f);
  }

  float r = transform().localEulerAngles().z;
  deltaRotation1 = Euler(-Wheelie, 0.0f, MotorRotation + flipRotate - r);
  deltaRotation2 = Euler(0.0f, 0.0f, flipRotate - r);
  // Roll is driven back to upright (or to upside down) every frame: the bike never lies on its side.
  myRigidbody->MoveRotation(myRigidbody->rotation() * deltaRotation2);
  s.MainBody->setLocalRotation(deltaRotation1);
}

// ---- every physics step ----------------------------------------------------------------------------------

void BikeControl::ReadInput() {
  if (!activeControl) {
    accel = 0.0f;
    steer = 0.0f;
    shift = false;
    brake = false;
    return;
  }
  if (controlMode == ControlMode::touch) {
    accel = accelFwd != 0.0f ? accelFwd : accelBack;
    steer = MoveTowards(steer, steerAmount, 0.07f);
    return;
  }
  accel = 0.0f;
  shift = true;
  brake = false;
  if (crash) {
    steer = 0.0f;
    return;
  }
  steer = MoveTowards(steer, engine::Input::GetAxis("Horizontal"), 0.1f);
  accel = engine::Input::GetAxis("Vertical");
  brake = engine::Input::GetButton("Jump");
  shift = engine::Input::GetKey(engine::Key::LeftShift) || engine::Input::GetKey(engine::Key::RightShift);
  NosBool = engine::Input::GetKey(engine::Key::LeftControl) || engine::Input::GetKey(engine::Key::RightControl);
}

void BikeControl::AutomaticGearbox() {
  if (currentGear == 0 && accel > 0.0f) {
    if (speed < 5.0f) ShiftUp();
  } else if (currentGear == 1 && accel < 0.0f) {
    if (speed < 1.0f) ShiftDown();
  } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0.0f && speed > 0.0f && !brake) {
    ShiftUp();
  } else if (currentGear >= 2 && motorRPM < bikeSetting.shiftDownRPM) {
    ShiftDown();
  }
}

void BikeControl::WheelPass(int index, float dt, float& rpmSum, int& drivenCount) {
  BikeSetting& s = bikeSetting;
  WheelComponent& w = wheels[static_cast<size_t>(index)];
  engine::WheelCollider& col = *w.collider;
  engine::Rigidbody& body = *myRigidbody;
  bool rear = index == kRear;

  // Engine load.
  if (w.drive) {
    if (NeutralGear) {
      rpmSum += 2.0f * s.idleRPM * accel;
    } else if (brake && (currentGear == 0 || currentGear == 1)) {
      // Brake and throttle together: the engine revs against the brake and the weight shakes fore and aft.
      rpmSum += accel * s.idleRPM;
      s.shiftCentre.z = rpmSum > 1.0f ? engine::mathf::PingPong(LevelTime() * accel * 10.0f, 0.5f) - 0.25f : 0.0f;
    } else {
      rpmSum += col.rpm();
    }
    ++drivenCount;
  }

  // Crashed wheels tumble as solid bodies instead of riding on the suspension.
  col.setEnabled(!crash);
  if (auto* solid = w.wheel->gameObject().GetComponent<engine::Collider>()) solid->setEnabled(crash);

  // Brakes and rear slip.
  if (!brake && accel >= 0.0f) {
    col.brakeTorque = accel == 0.0f ? 3000.0f : 0.0f;  // holds the bike still without throttle
    slip = Lerp(slip, 1.0f, 0.02f);
    w_rotate = w.rotation;
  } else if (brake && accel >= 0.0f && !rear) {
    // The front wheel keeps its last brake torque.
  } else if (brake && accel > 0.0f && rear) {
    slip = Lerp(slip, s.slipBrake, accel * 0.01f);
    wantedRPM = 0.0f;
    col.brakeTorque = s.brakePower;
    w.rotation = w_rotate;
  } else {
    slip = Lerp(slip, 1.0f, speed > 1.0f ? 0.002f : 0.02f);
    wantedRPM = 0.0f;
    col.brakeTorque = s.brakePower;
    w.rotation = w_rotate;
  }

  // Rear grip: a high slip takes grip away (a slip of 0 would divide by zero, so it is held just above).
  if (rear) {
    float grip = s.stiffness / std::max(slip, 1e-3f);
    col.forwardFriction.stiffness = grip;
    col.sidewaysFriction.stiffness = grip;
  }

  // Nitro.
  if (NosBool && currentGear >= 1 && speed > 0.0f) {
    if (powerShift > 0.0f) body.AddForce(transform().forward() * 0.2f, engine::ForceMode::VelocityChange);
    powerShift = MoveTowards(powerShift, 0.0f, dt * 25.0f);
    effects_->NitroFeedback(*this, true);
    curTorque = powerShift > 0.0f ? s.shiftPower : s.bikePower;
  } else {
    NosBool = false;
    effects_->NitroFeedback(*this, false);
    powerShift = MoveTowards(powerShift, 100.0f, dt * 5.0f);
    curTorque = s.bikePower;
  }

  // Wheelie power: latched off when the reserve runs dry, back on once it has refilled past 20. The dry
  // check follows this pass's drain: the nitro step above refills a little every pass it is not used, so
  // before the drain the reserve never reads empty and the latch would never trip.
  if (shift && currentGear >= 2 && speed > 10.0f && shifmotor) {
    shifting = true;
    powerShift = MoveTowards(powerShift, 0.0f, dt * 10.0f);
    if (powerShift == 0.0f) shifmotor = false;
    effects_->WheelieFeedback(*this, true);
    curTorque = powerShift > 0.0f ? s.shiftPower : s.bikePower;
  } else {
    shifting = false;
    if (powerShift > 20.0f) shifmotor = true;
    effects_->WheelieFeedback(*this, false);
    powerShift = MoveTowards(powerShift, 100.0f, dt * 5.0f);
    curTorque = s.bikePower;
  }

  // Spin.
  w.rotation = engine::mathf::Repeat(w.rotation + dt * col.rpm() * 360.0f / 60.0f, 360.0f);
  w.wheel->setLocalRotation(Euler(w.rotation, 0.0f, 0.0f));

  // Ground contact; a wheelie lifts the front wheel out of it.
  engine::WheelHit hit;
  bool onGround = col.GetGroundHit(hit) && (rear || Wheelie == 0.0f);
  float travel = bikeWheels.setting.Distance;
  Vec3 axle = w.axle->localPosition();
  if (onGround) {
    effects_->WheelOnGround(*this, index, hit);
    float gap = glm::dot(w.wheel->position() - hit.point, transform().up()) - col.radius;
    axle.y = Clamp(axle.y - gap, w.startPos.y - travel, w.startPos.y + travel);
    w.axle->setLocalPosition(axle);
    body.angularDrag = crash ? 0.0f : 10.0f;
    grounded = true;
  } else {
    grounded = false;
    effects_->WheelInAir(*this, index);
    axle.y = w.startPos.y - travel;
    w.axle->setLocalPosition(axle);
    if (!wheels[kFront].collider->isGrounded() && !wheels[kRear].collider->isGrounded()) {
      // In the air: weight moves up, rotation is free, and the bike is pulled down hard.
      body.SetCenterOfMass(Vec3(0.0f, 0.2f, 0.0f));
      body.angularDrag = 1.0f;
      body.AddForce(Vec3(0.0f, -10000.0f, 0.0f));
    }
  }
}

void BikeControl::ApplyTorques(float driveTorque) {
  BikeSetting& s = bikeSetting;
  for (WheelComponent& w : wheels) {
    engine::WheelCollider& col = *w.collider;
    if (w.drive) {
      if (std::fabs(col.rpm()) > std::fabs(wantedRPM) || brake || accel == 0.0f || NeutralGear) {
        col.motorTorque = 0.0f;
      } else if ((speed < s.LimitForwardSpeed && currentGear > 0) || (speed < s.LimitBackwardSpeed && currentGear == 0)) {
        col.motorTorque = driveTorque + 0.9f * col.motorTorque;  // builds up towards ten times the drive torque
      } else {
        col.motorTorque = 0.0f;
        col.brakeTorque = 2000.0f;  // speed limit
      }
    }
    col.steerAngle = steer * w.maxSteer / Clamp(speed / s.maxSteerAngle, 1.0f, s.maxSteerAngle);
  }
}

void BikeControl::FixedUpdate() {
  BikeSetting& s = bikeSetting;
  float dt = engine::Time::deltaTime();
  engine::Rigidbody& body = *myRigidbody;
  speed = kSpeedFactor * glm::length(body.velocity());
  if (!crash) {
    body.constraints = engine::RigidbodyConstraints::FreezeRotationZ;
    body.SetCenterOfMass(s.shiftCentre);
  }
  ReadInput();
  effects_->BrakeLights(*this);
  if (s.automaticGear) AutomaticGearbox();

  // Reverse: from a stop in gear 0 the throttle's sign flips, so the back pedal drives backwards.
  if (speed < 1.0f) Backward = true;
  if (currentGear != 0) Backward = false;
  if (currentGear == 0 && Backward && speed < -10.0f * s.gears[0]) accel = -accel;

  wantedRPM = 0.9f * wantedRPM + accel * 5500.0f * 0.1f;

  float rpmSum = 0.0f;
  int drivenCount = 0;
  WheelPass(kFront, dt, rpmSum, drivenCount);
  WheelPass(kRear, dt, rpmSum, drivenCount);

  float avg = drivenCount > 1 ? rpmSum / static_cast<float>(drivenCount) : rpmSum;
  motorRPM = NextEngineSpeed(motorRPM, avg, GearRatio());
  ApplyTorques(curTorque * GearRatio() * Efficiency(motorRPM));
  effects_->EngineSound(*this);
}

float BikeControl::Efficiency(float rpm) const {
  int band = static_cast<int>(rpm / std::max(efficiencyTableStep, 1e-3f));
  band = std::clamp(band, 0, static_cast<int>(efficiencyTable.size()) - 1);
  return efficiencyTable[static_cast<size_t>(band)];
}

float BikeControl::NextEngineSpeed(float current, float wheelRpm, float ratio) {
  float next = 0.95f * current + 0.05f * std::fabs(wheelRpm * ratio);
  return next > 5500.0f ? 5200.0f : next;  // rev limiter
}

// ---- gears, respawn, contacts ----------------------------------------------------------------------------

void BikeControl::ShiftUp() {
  float now = LevelTime();
  if (now < shiftDelay) return;
  if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
  effects_->GearChanged(*this);
  if (!bikeSetting.automaticGear && currentGear == 0) {
    if (NeutralGear) {
      currentGear = 1;
      NeutralGear = false;
    } else {
      NeutralGear = true;  // reverse to neutral
    }
  } else {
    ++currentGear;
  }
  shiftDelay = now + 1.0f;
  shiftTime = 1.0f;
}

void BikeControl::ShiftDown() {
  float now = LevelTime();
  if (now < shiftDelay) return;
  if (currentGear < 1 && !NeutralGear) return;
  effects_->GearChanged(*this);
  if (bikeSetting.automaticGear) {
    --currentGear;
  } else if (currentGear == 0) {
    NeutralGear = false;  // neutral to reverse
  } else if (currentGear == 1 && !NeutralGear) {
    currentGear = 0;
    NeutralGear = true;  // first to neutral
  } else {
    --currentGear;
  }
  shiftTime = 2.0f;
  shiftDelay = now + 0.1f;
}

void BikeControl::SetCurrentPosition(engine::Transform& point) {
  brake = true;
  SetGravity(false);
  myRigidbody->setPosition(point.position());
  myRigidbody->setRotation(Euler(0.0f, 90.0f, 0.0f));
}

void BikeControl::SetGravity(bool on) {
  myRigidbody->setFreezeRotation(on);
  myRigidbody->useGravity = on;
  myRigidbody->isKinematic = !on;
}

void BikeControl::OnCollisionEnter(const engine::Collision&) { effects_->Crashed(*this); }
