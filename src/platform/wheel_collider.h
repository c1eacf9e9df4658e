// A wheel on a Rigidbody: a ray-cast suspension with spring, damper and target position, a spinning wheel
// with its own inertia driven by motor and brake torque, and a tyre whose grip follows forward and sideways
// friction curves. It pushes the body it belongs to (a Rigidbody on a parent) once per simulation step.
//
// Geometry: the object's position is the wheel centre with the suspension fully compressed; the wheel hangs
// down along the object's -Y by up to suspensionDistance and rolls along its +Z turned by steerAngle about +Y.
//
// Slip, as reported in WheelHit and fed to the curves (v = velocity of the tyre's contact point relative to
// the ground, split into vLong along the rolling direction and vLat along the tyre's right; u = rpm as
// surface speed of the tread, rpm * 2 * pi * radius / 60):
//   forwardSlip  = (u - vLong) / max(|vLong|, |u|, 1 m/s): positive when the tread runs ahead of the ground
//                  (wheelspin, up to +1 spinning on the spot), negative when it lags (braking, -1 locked);
//   sidewaysSlip = vLat / max(|vLong|, 1 m/s): positive when the contact patch slides to the tyre's right.
// The 1 m/s floor keeps slips small and meaningful at walking pace instead of dividing by nearly zero.
#pragma once

#include "platform/physics.h"

namespace engine {

// Grip as a function of |slip|: a cubic rise from (0, 0) to (extremumSlip, extremumValue), a cubic fall to
// (asymptoteSlip, asymptoteValue), flat after that; all of it times stiffness. Multiply by the tyre load.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;
  static void Describe(FieldTable<WheelFrictionCurve>& fields);
};

struct JointSpring {
  float spring = 35000.0f;
  float damper = 4500.0f;
  float targetPosition = 0.5f;  // 0 = rests fully extended, 1 = fully compressed
  static void Describe(FieldTable<JointSpring>& fields);
};

struct WheelHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  Vec3 forwardDir{0.0f};
  Vec3 sidewaysDir{0.0f};
  float force = 0.0f;  // suspension force, newtons
  float forwardSlip = 0.0f;
  float sidewaysSlip = 0.0f;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  static void Describe(FieldTable<WheelCollider>& fields);  // for scene data and cloning
  float radius = 0.5f;
  float mass = 20.0f;  // of the wheel: its inertia is 0.5 * mass * radius^2
  float wheelDampingRate = 0.25f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0.0f;  // N m, positive drives forward
  float brakeTorque = 0.0f;  // N m, always slows the spin
  float steerAngle = 0.0f;   // degrees about the wheel's up, positive turns right
  Vec3 center{0.0f};         // of the wheel, local

  float rpm() const { return rpm_; }
  bool isGrounded() const { return grounded_; }
  // The contact of the last simulation step; false (and hit untouched) when the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel is drawn: centre on the suspension and rotation with steer and spin.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // The share of the body's weight this wheel carries at rest (the suspension is preloaded with it, so the
  // wheel rests at targetPosition whatever the spring rate).
  float sprungMass() const { return sprungMass_; }
  float inertia() const { return 0.5f * mass * radius * radius; }
  Rigidbody* attachedRigidbody() const { return body_.get(); }

  void OnEnable() override;
  void OnDisable() override;
  ~WheelCollider() override;

  // Called by the physics world.
  // body is nullptr when the wheel has none this step (it then does nothing).
  void BeginStep(Rigidbody* body, const Vec3& localPosition, const Quat& localRotation, float sprungMass);
  // One simulation step in passes over all wheels: suspension measured, then applied (so no wheel sees
  // another's push as travel); the bump stop (repeated, since the wheels of
  // one body push on each other through it); then spin and grip.
  void Suspend(class PhysicsWorld& world, float h);
  void ApplySuspension();
  void BumpStop();
  void Grip(float h);

 private:
  void SpinFree(float h);
  // Slows the spin by up to capacity (rad/s); returns what is left of it.
  float ApplyBrake(float capacity);

  Ref<Rigidbody> body_;
  Vec3 localPos_{0.0f};  // relative to the body's object
  Quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
  float sprungMass_ = 0.0f;
  float omega_ = 0.0f;  // rad/s
  float rpm_ = 0.0f;
  float spinAngle_ = 0.0f;  // degrees
  float extension_ = 0.0f;  // how far the wheel hangs below its fully compressed place
  bool grounded_ = false;
  bool contact_ = false;  // the ray found ground this step
  Vec3 groundVelocity_{0.0f};
  Quat wheelRot_{1.0f, 0.0f, 0.0f, 0.0f};
  // The bump stop of this step: how fast the wheel may still close on the ground (m/s along its normal),
  // where it pushes, and how much it has pushed so far.
  float suspensionImpulse_ = 0.0f;
  bool hasStop_ = false;
  float stopAllowed_ = 0.0f;
  float stopImpulse_ = 0.0f;
  float stopMass_ = 0.0f;
  Vec3 stopPoint_{0.0f}, stopNormal_{0.0f, 1.0f, 0.0f}, stopUp_{0.0f, 1.0f, 0.0f};
  bool registered_ = false;
  WheelHit hit_;
};

}  // namespace engine
