// The wheel model: suspension, wheel spin with inertia, and tyre grip from the friction curves.
//
// Each simulation step every wheel first casts one ray down its suspension and pushes the body up with a
// preloaded spring and a damper; only then do the wheels settle spin and grip, so a tyre never mistakes the
// brief rock of another wheel's push for a slide. Every push is an impulse limited to what it takes to stop the
// motion it resists (the damper never reverses the travel, the tyre never makes the contact slide the
// other way), which keeps the model stable at the game's 0.02 s step at any speed without sub-steps.
#include "platform/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/physics_world.h"

namespace engine {

namespace {
constexpr float kSlipFloor = 1.0f;        // m/s, see the header
constexpr float kPenetrationRate = 0.2f;  // share of a penetration climbed out of per step
constexpr float kMaxClimbSpeed = 1.0f;    // m/s: a wheel pushed into the ground never pops out faster
constexpr float kMaxTravelSpeed = 6.0f;   // m/s of suspension travel the damper answers to
constexpr float kMaxLoadFactor = 3.0f;    // tyre load for grip, in shares of the rest load
constexpr float kMinUpright = 0.35f;      // cosine between suspension and ground normal below which a wheel lets go
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * mathf::kPi);
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  float value;
  if (extremumSlip <= 0.0f || s >= std::max(asymptoteSlip, extremumSlip)) {
    value = s >= asymptoteSlip ? asymptoteValue : extremumValue;
  } else if (s <= extremumSlip) {
    float t = s / extremumSlip;
    value = extremumValue * t * (2.0f - t);  // rises steeply, flat at the extremum
  } else {
    float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
  }
  return value * stiffness;
}

void WheelFrictionCurve::Describe(FieldTable<WheelFrictionCurve>& fields) {
  fields.field("extremumSlip", &WheelFrictionCurve::extremumSlip)
      .field("extremumValue", &WheelFrictionCurve::extremumValue)
      .field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
      .field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
      .field("stiffness", &WheelFrictionCurve::stiffness);
}

void JointSpring::Describe(FieldTable<JointSpring>& fields) {
  fields.field("spring", &JointSpring::spring)
      .field("damper", &JointSpring::damper)
      .field("targetPosition", &JointSpring::targetPosition);
}

WheelCollider::~WheelCollider() {
  if (registered_ && Engine::exists())
    if (PhysicsWorld* w = Engine::current().subsystem<PhysicsWorld>()) w->Disable(*this);
}

void WheelCollider::OnEnable() {
  PhysicsWorld::Get().Enable(*this);
  registered_ = true;
}

void WheelCollider::OnDisable() {
  PhysicsWorld::Get().Disable(*this);
  registered_ = false;
  grounded_ = false;
  body_.reset();
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  Quat base = transform().rotation();
  Vec3 top = transform().position() + base * center;
  if (Rigidbody* rb = body_.get()) {
    base = rb->rotation() * localRot_;
    top = rb->position() + rb->rotation() * localPos_ + base * center;
  }
  position = top - base * Vec3(0, 1, 0) * extension_;
  rotation = base * mathf::AngleAxis(steerAngle, Vec3(0, 1, 0)) * mathf::AngleAxis(spinAngle_, Vec3(1, 0, 0));
}

void WheelCollider::BeginStep(Rigidbody* body, const Vec3& localPosition, const Quat& localRotation, float sprung) {
  body_ = body;
  localPos_ = localPosition;
  localRot_ = localRotation;
  sprungMass_ = sprung;
}

float WheelCollider::ApplyBrake(float capacity) {
  float used = std::min(std::fabs(omega_), capacity);
  omega_ -= std::copysign(used, omega_);
  return capacity - used;
}

void WheelCollider::SpinFree(float h) {
  float inv = 1.0f / std::max(inertia(), 1e-4f);
  omega_ += h * motorTorque * inv;
  omega_ -= omega_ * std::min(1.0f, h * wheelDampingRate * inv);
  ApplyBrake(h * std::fabs(brakeTorque) * inv);
  rpm_ = omega_ * kRadPerSecToRpm;
  spinAngle_ = mathf::Repeat(spinAngle_ + omega_ * h * mathf::kRad2Deg, 360.0f);
}

void WheelCollider::Suspend(PhysicsWorld& world, float h) {
  Rigidbody* rb = body_.get();
  grounded_ = false;
  contact_ = false;
  hasStop_ = false;
  suspensionImpulse_ = 0.0f;
  if (!rb) return;
  const float travel = std::max(0.0f, suspensionDistance);

  Vec3 bodyPos;
  Quat bodyRot;
  rb->GetPose(bodyPos, bodyRot);
  Quat wheelRot = bodyRot * localRot_;
  Vec3 up = wheelRot * Vec3(0, 1, 0);
  Vec3 top = bodyPos + bodyRot * localPos_ + wheelRot * center;

  // Cast from above the wheel, higher the faster it comes down, so a hard landing cannot start the ray
  // already below the ground (a ray that starts inside a solid sees nothing of it).
  float descent = std::max(0.0f, -glm::dot(rb->GetPointVelocity(top), up)) * h;
  float lift = radius + travel + descent;
  RayQuery query;
  query.origin = top + up * lift;
  query.direction = -up;
  // And reach below the fully extended wheel as far as the wheel falls in this step, so a landing is
  // seen a step early: a wheel that will touch down and bottom out within the step is stopped in time.
  query.maxDistance = lift + travel + radius + descent;
  query.layerMask = world.CollisionMask(rb->gameObject().layer()) & Physics::kDefaultRaycastLayers;
  query.ignoreBody = rb;
  RaycastHit ray;
  if (!world.Raycast(query, ray)) {
    extension_ = travel;
    return;
  }
  float hang = ray.distance - lift - radius;  // wheel centre below its fully compressed place
  float penetration = std::max(0.0f, -hang);
  extension_ = std::clamp(hang, 0.0f, travel);
  float compression = travel - extension_;
  Vec3 p = ray.point;
  // Ground met at a glancing angle (the bike standing on its tail) is the body's business, not the wheel's.
  if (glm::dot(ray.normal, up) < kMinUpright) {
    extension_ = travel;
    return;
  }
  groundVelocity_ = ray.rigidbody ? ray.rigidbody->GetPointVelocity(p) : Vec3(0.0f);
  // How fast the suspension closes: the approach to the ground along its normal, seen along the
  // suspension. (Along the suspension alone, a pitched bike's forward speed would look like travel.)
  float alongNormal = std::max(glm::dot(ray.normal, up), 0.5f);
  auto closingRaw = [&] { return -glm::dot(rb->GetPointVelocity(p) - groundVelocity_, ray.normal) / alongNormal; };
  float invUp = rb->InverseMassAt(p, up);
  float massUp = invUp > 0.0f ? 1.0f / invUp : 0.0f;

  // The bump stop, solved after the spring and damper: the top may come down by what is left of the travel
  // within this step and no further (a landing stops dead at full compression instead of sinking in); a
  // wheel already pushed into the ground climbs out slowly. Gravity and the forces waiting on the body
  // still act after it, so it leaves room for them. It is a contact, measured and pushed along the
  // ground's normal, so its passes over the wheels settle.
  stopAllowed_ = penetration > 0.0f ? -std::min(penetration * kPenetrationRate / h, kMaxClimbSpeed) : hang / h;
  stopAllowed_ *= alongNormal;
  Vec3 pull = world.gravity() + (rb->mass > 0.0f ? rb->GetAccumulatedForce() / rb->mass : Vec3(0.0f));
  stopAllowed_ -= std::max(0.0f, -glm::dot(pull, ray.normal)) * h;
  stopPoint_ = p;
  stopNormal_ = ray.normal;
  stopUp_ = up;
  float invNormal = rb->InverseMassAt(p, ray.normal);
  stopMass_ = invNormal > 0.0f ? 1.0f / invNormal : 0.0f;
  stopImpulse_ = 0.0f;
  hasStop_ = true;
  if (hang > travel) return;  // still in the air, but the ground comes within this step

  // A steep face (the front of a bump) makes the closing speed very high; the damper's share is capped,
  // since a ray samples the ground only under the wheel's centre and a real tyre would ride up such a
  // face, not slam into it.
  auto closing = [&] { return std::clamp(closingRaw(), -kMaxTravelSpeed, kMaxTravelSpeed); };

  // Suspension, preloaded with the weight this wheel carries so it rests at the target position.
  float g = glm::length(world.gravity());
  float springForce =
      sprungMass_ * g + suspensionSpring.spring * (compression - suspensionSpring.targetPosition * travel);
  float approach = closing();
  float stop = std::fabs(approach) * massUp;
  // The damper slows travel both ways (holding the wheel down on the ground as the body rises), but never
  // more than it takes to stop the travel within this step.
  float damperImpulse = std::clamp(suspensionSpring.damper * approach * h, -stop, stop);
  float springImpulse = std::max(0.0f, springForce * h);
  float impulse = springImpulse + damperImpulse;
  suspensionImpulse_ = impulse;  // applied once every wheel has measured the body as it was

  contact_ = true;
  hit_.point = p;
  hit_.normal = ray.normal;
  hit_.force = std::max(0.0f, impulse / h);
  hit_.collider = ray.collider;
  wheelRot_ = wheelRot;
}

void WheelCollider::ApplySuspension() {
  Rigidbody* rb = body_.get();
  if (!rb || !contact_ || suspensionImpulse_ == 0.0f) return;
  rb->AddForceAtPosition(stopUp_ * suspensionImpulse_, stopPoint_, ForceMode::Impulse);
}

void WheelCollider::BumpStop() {
  Rigidbody* rb = body_.get();
  if (!rb || !hasStop_ || stopMass_ <= 0.0f) return;
  float closing = -glm::dot(rb->GetPointVelocity(stopPoint_) - groundVelocity_, stopNormal_);
  // The total push of this step never goes below zero: the stop holds the body up, it never pulls.
  float total = std::max(0.0f, stopImpulse_ + (closing - stopAllowed_) * stopMass_);
  float delta = total - stopImpulse_;
  stopImpulse_ = total;
  if (delta != 0.0f) rb->AddForceAtPosition(stopNormal_ * delta, stopPoint_, ForceMode::Impulse);
}

void WheelCollider::Grip(float h) {
  Rigidbody* rb = body_.get();
  if (!rb) return;
  if (!contact_) {
    SpinFree(h);
    return;
  }
  const float inertiaInv = 1.0f / std::max(inertia(), 1e-4f);
  Vec3 p = hit_.point, n = hit_.normal;
  // Grip follows the load, but no further than a few times the wheel's share of the weight: the spike of
  // a hard landing would otherwise let a spinning wheel throw its whole momentum into the body at once.
  float restLoad = sprungMass_ * glm::length(Physics::gravity());
  float load = restLoad > 0.0f ? std::min(hit_.force, kMaxLoadFactor * restLoad) : hit_.force;

  // Tyre axes on the ground.
  float steer = steerAngle * mathf::kDeg2Rad;
  Vec3 heading = wheelRot_ * Vec3(std::sin(steer), 0.0f, std::cos(steer));  // +Z turned about +Y
  Vec3 forward = heading - n * glm::dot(heading, n);
  float fl = glm::length(forward);
  forward = fl > 1e-5f ? forward / fl : glm::normalize(glm::cross(wheelRot_ * Vec3(1, 0, 0), n));
  Vec3 side = glm::cross(n, forward);

  // Spin: motor, bearing drag, then as much brake as it takes to hold the wheel.
  omega_ += h * motorTorque * inertiaInv;
  omega_ -= omega_ * std::min(1.0f, h * wheelDampingRate * inertiaInv);
  float brakeLeft = ApplyBrake(h * std::fabs(brakeTorque) * inertiaInv);

  Vec3 v = rb->GetPointVelocity(p) - groundVelocity_;
  float vLong = glm::dot(v, forward);
  float vLat = glm::dot(v, side);
  float tread = omega_ * radius;
  float slipSpeed = tread - vLong;
  float forwardSlip = slipSpeed / std::max({std::fabs(vLong), std::fabs(tread), kSlipFloor});
  float sidewaysSlip = vLat / std::max(std::fabs(vLong), kSlipFloor);

  // Longitudinal: wheel and body meet; never past the point where tread and ground move together.
  float compliance = radius * radius * inertiaInv + rb->InverseMassAt(p, forward);
  float fx = std::min(forwardFriction.Evaluate(forwardSlip) * load,
                      compliance > 0.0f ? std::fabs(slipSpeed) / (h * compliance) : 0.0f);
  fx = std::copysign(fx, slipSpeed);
  // Sideways: never past stopping the slide.
  float invSide = rb->InverseMassAt(p, side);
  float fy = std::min(sidewaysFriction.Evaluate(sidewaysSlip) * load,
                      invSide > 0.0f ? std::fabs(vLat) / (h * invSide) : 0.0f);
  fy = -std::copysign(fy, vLat);
  // Both together cannot exceed the tyre's best grip.
  float best = std::max(forwardFriction.extremumValue * forwardFriction.stiffness,
                        sidewaysFriction.extremumValue * sidewaysFriction.stiffness) * load;
  float total = std::sqrt(fx * fx + fy * fy);
  if (total > best && total > 0.0f) {
    fx *= best / total;
    fy *= best / total;
  }
  rb->AddForceAtPosition((forward * fx + side * fy) * h, p, ForceMode::Impulse);
  omega_ -= h * fx * radius * inertiaInv;
  ApplyBrake(brakeLeft);

  rpm_ = omega_ * kRadPerSecToRpm;
  spinAngle_ = mathf::Repeat(spinAngle_ + omega_ * h * mathf::kRad2Deg, 360.0f);
  hit_.forwardDir = forward;
  hit_.sidewaysDir = side;
  hit_.forwardSlip = forwardSlip;
  hit_.sidewaysSlip = sidewaysSlip;
  grounded_ = true;
}

}  // namespace engine
