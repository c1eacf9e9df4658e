// The rider's physics step (timer, air attitude, obstacle test, seat, animator parameters) and IK pass.
#include "bike/bike_animation.h"

#include <algorithm>

#include "bike/bike_control.h"
#include "bike/character_rip.h"
#include "core/config.h"
#include "platform/character_joint.h"
#include "platform/component_registry.h"
#include "platform/physics_world.h"
#include "platform/time.h"

using engine::AvatarIKGoal;
using engine::Vec3;
using engine::mathf::MoveTowards;

void IKPointsClass::Describe(engine::FieldTable<IKPointsClass>& fields) {
  fields.field("rightHand", &IKPointsClass::rightHand)
      .field("leftHand", &IKPointsClass::leftHand)
      .field("rightFoot", &IKPointsClass::rightFoot)
      .field("leftFoot", &IKPointsClass::leftFoot);
}

void BikeAnimation::Describe(engine::FieldTable<BikeAnimation>& fields) {
  fields.field("ikActive", &BikeAnimation::ikActive)
      .field("RestTime", &BikeAnimation::RestTime)
      .field("IKPoints", &BikeAnimation::IKPoints)
      .field("layerMask", &BikeAnimation::layerMask)
      .field("myBike", &BikeAnimation::myBike)
      .field("player", &BikeAnimation::player)
      .field("eventPoint", &BikeAnimation::eventPoint)
      .field("crashSound", &BikeAnimation::crashSound)
      .method("DisableRagdoll", &BikeAnimation::DisableRagdoll);
}

namespace {
constexpr float kGroundedHold = 2.0f;     // groundedTime after a grounded step; falls at 10 per s
constexpr float kAirTurnRate = 0.25f;     // share of the way to the ground's attitude per second
constexpr float kSlowFootSpeed = 30.0f;   // below this the left foot leaves its peg
constexpr float kFullWeight = 50.0f;      // the template's hand weight; the animator clamps it to 1
}  // namespace

void BikeAnimation::Start() {
  Config::bikeAnimation = this;
  SetupChar();
}

void BikeAnimation::OnDestroy() {
  if (engine::Animator* a = animator.get()) a->SetIKListener(nullptr);
}

void BikeAnimation::SetupChar() {
  if (!player) player = &transform();
  BikeScript = myBike ? myBike->gameObject().GetComponent<BikeControl>() : nullptr;
  RigidBike = myBike ? myBike->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
  animator = player->gameObject().GetComponent<engine::Animator>();
  const CharacterRip* rip = myBike ? myBike->gameObject().GetComponent<CharacterRip>() : nullptr;
  sitUp_ = rip ? engine::mathf::Clamp01(rip->sitUp) : 0.0f;
  if (animator) animator->SetIKListener(this);
  myPosition = player->localPosition();
  myRotation = player->localRotation();
  bodies_.clear();
  colliders_.clear();
  joints_.clear();
  for (auto* b : player->gameObject().GetComponentsInChildren<engine::Rigidbody>(true)) bodies_.push_back(b);
  for (auto* c : player->gameObject().GetComponentsInChildren<engine::Collider>(true)) colliders_.push_back(c);
  for (auto* j : player->gameObject().GetComponentsInChildren<engine::CharacterJoint>(true)) joints_.push_back(j);
  DisableRagdoll(true);
}

// An animated bone's body has no collider to touch anything with, so it also leaves the physics world
// until the ragdoll is live again; it comes back at its bone's pose.
void BikeAnimation::DisableRagdoll(bool active) {
  ragdollLive_ = active;
  for (auto& b : bodies_) {
    if (!b) continue;
    b->isKinematic = !active;
    if (b->enabled() != active) b->setEnabled(active);
  }
  for (auto& c : colliders_)
    if (c && c->enabled() != active) c->setEnabled(active);
  for (auto& j : joints_)
    if (j && j->enabled() != active) j->setEnabled(active);
}

// ---- every physics step ----------------------------------------------------------------------------------

void BikeAnimation::FixedUpdate() {
  BikeControl* bike = BikeScript.get();
  if (!bike || !player) return;
  float dt = engine::Time::fixedDeltaTime();
  if (timer != 0.0f) timer = MoveTowards(timer, 0.0f, dt);
  if (!bike->grounded) AirAttitude(dt);
  ObstacleTest();
  if (timer == 0.0f && animator && animator->enabled() && BodyMeetsTrack()) Throw();
  if (timer == 0.0f) Seat();
  engine::Animator* anim = animator.get();
  if (!anim || !anim->enabled()) return;

  steer = (bike->speed > kSteerSpeed && grounded) ? bike->steer : MoveTowards(steer, 0.0f, dt * 10.0f);
  if (bike->grounded) {
    grounded = true;
    groundedTime = kGroundedHold;
  } else {
    groundedTime = MoveTowards(groundedTime, 0.0f, dt * 10.0f);
    if (groundedTime == 0.0f) grounded = false;
  }
  speed = (bike->currentGear <= 0 && bike->Backward) ? -bike->speed : bike->speed;
  const ParameterIds& ids = IdsOf(*anim);
  anim->SetFloat(ids.speed, speed);
  anim->SetFloat(ids.right, steer);
  anim->SetBool(ids.grounded, grounded);
  anim->SetFloat(ids.upright, sitUp_);
}

BikeAnimation::ParameterIds& BikeAnimation::IdsOf(engine::Animator& anim) {
  if (ids_.animator.get() != &anim)
    ids_ = {&anim, anim.ParameterId("speed"), anim.ParameterId("right"), anim.ParameterId("grounded"),
            anim.ParameterId("upright")};
  return ids_;
}

// The rider object's up is the direction turned onto the ground's normal: the bike levels to the slope it
// is about to land on. The bike's own colliders are not ground.
void BikeAnimation::AirAttitude(float dt) {
  if (!eventPoint || !RigidBike || !myBike) return;
  direction = Vec3(0.0f, -1.0f, 0.0f);
  engine::RayQuery query;
  query.origin = eventPoint->position();
  query.direction = direction;
  query.maxDistance = kFallRay;
  query.layerMask = engine::layers::kEverything;
  query.ignoreBody = RigidBike.get();
  engine::RaycastHit hit;
  if (!engine::PhysicsWorld::Get().Raycast(query, hit)) return;
  // up() is this rotation turning (0, 1, 0); one walk up the bike's hierarchy serves both.
  engine::Quat q = transform().rotation();
  engine::Quat r = engine::mathf::FromToRotation(q * Vec3(0.0f, 1.0f, 0.0f), hit.normal);
  // Through the Transform, which a simulated body takes as a teleport and a kinematic one follows.
  myBike->setRotation(engine::mathf::Slerp(RigidBike->rotation(), r * q, dt * kAirTurnRate));
}

void BikeAnimation::ObstacleTest() {
  if (!eventPoint || !myBike) return;
  direction_object = myBike->forward();
  // Too slow to be thrown, whatever is ahead: no ray needed.
  if (BikeScript->speed <= kThrowSpeed) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eventPoint->position(), direction_object, hit, kObstacleRay, layerMask)) return;
  engine::Transform* struck = hit.transform();
  if (!struck || struck->root() == transform().root()) return;
  Throw();
}

// Rays from the seat to each of the rider's limbs (their colliders' centres, one radius beyond): the seat
// is on the bike, so a ray that meets the track on the way has a limb in it or touching it. Upright, the
// bike's own wheels keep the rider clear, so the rays are only cast once it has tipped over.
bool BikeAnimation::BodyMeetsTrack() {
  if (!myBike || myBike->up().y >= kTippedOver) return false;
  Vec3 seat = player->position();
  bool met = false;
  float deepest = 0.0f;
  Vec3 lift(0.0f);
  for (auto& c : colliders_) {
    engine::Collider* collider = c.get();
    if (!collider) continue;
    engine::Collider::Shape shape = collider->shape();
    Vec3 centre = collider->transform().TransformPoint(shape.center);
    float radius = shape.kind == engine::Collider::Shape::Kind::Box
                       ? 0.5f * std::min({shape.size.x, shape.size.y, shape.size.z})
                       : shape.radius;
    Vec3 along = centre - seat;
    float length = glm::length(along);
    if (length < 1e-4f) continue;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(seat, along / length, hit, length + radius, layerMask)) continue;
    met = true;
    // How far the limb's shape reaches past the surface it met.
    float depth = radius - glm::dot(centre - hit.point, hit.normal);
    if (depth > deepest) {
      deepest = depth;
      lift = hit.normal * depth;
    }
  }
  // The ragdoll comes to life where the bones are; out of the track, so no body starts inside it.
  if (met) player->setPosition(player->position() + lift);
  return met;
}

void BikeAnimation::Throw() {
  // Seated, the animator drives him; once thrown it is off. A hit while he is already flying only
  // restarts the rest time.
  const bool leavingTheBike = animator ? animator->enabled() : player->parent() != nullptr;
  if (player->parent()) {
    if (crashSound) crashSound->Play();
    player->SetParent(nullptr, true);
  }
  DisableRagdoll(true);
  // The rider leaves with the bike's momentum, not from a standstill.
  if (leavingTheBike) {
    Vec3 velocity = RigidBike ? RigidBike->velocity() : Vec3(0.0f);
    for (auto& b : bodies_)
      if (b) b->setVelocity(velocity);
  }
  if (animator) animator->setEnabled(false);
  BikeScript->crash = true;
  timer = RestTime;
}

void BikeAnimation::Seat() {
  if (animator) animator->setEnabled(true);
  // Every step the rider rides, so only the step that puts him back on the bike has bodies to switch off.
  if (ragdollLive_) DisableRagdoll(false);
  engine::Transform* body = BikeScript->bikeSetting.MainBody.get();
  if (body && player->parent() != body) player->SetParent(body, false);
  player->setLocalPosition(myPosition);
  player->setLocalRotation(myRotation);
  BikeScript->crash = false;
}

// ---- IK pass ---------------------------------------------------------------------------------------------

// A goal this pass does not set lets go (weight 0), so a limb never reaches for where a peg used to be.
void BikeAnimation::OnAnimatorIK(int /*layerIndex*/) {
  engine::Animator& a = *animator;
  if (!ikActive) {
    a.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.0f);
    a.SetIKRotationWeight(AvatarIKGoal::RightHand, 0.0f);
    return;
  }
  auto pin = [&a](AvatarIKGoal goal, const engine::Ref<engine::Transform>& point, float weight) {
    engine::Transform* p = point.get();
    a.SetIKPositionWeight(goal, p ? weight : 0.0f);
    a.SetIKRotationWeight(goal, p ? weight : 0.0f);
    if (!p) return;
    Vec3 position;
    engine::Quat rotation;
    a.WorldPoseOf(*p, position, rotation);
    a.SetIKPosition(goal, position);
    a.SetIKRotation(goal, rotation);
  };
  auto release = [&a](AvatarIKGoal goal) {
    a.SetIKPositionWeight(goal, 0.0f);
    a.SetIKRotationWeight(goal, 0.0f);
  };
  pin(AvatarIKGoal::LeftHand, IKPoints.leftHand, kFullWeight);
  if (speed <= -1.0f) {
    release(AvatarIKGoal::RightHand);
    release(AvatarIKGoal::RightFoot);
    release(AvatarIKGoal::LeftFoot);
    return;
  }
  pin(AvatarIKGoal::RightHand, IKPoints.rightHand, kFullWeight);
  pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot, 1.0f);
  if (BikeScript && BikeScript->speed > kSlowFootSpeed) {
    pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot, 1.0f);
  } else {
    release(AvatarIKGoal::LeftFoot);
  }
}
