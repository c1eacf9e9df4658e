/*
 * Each fixed step turns the two inputs into a move on the ground plane, passes the displacement to
 * StepBackend and writes the feet position it returns to the transform, then yaws the object
 * towards the move. Speed is measured from the ground distance covered, so a walker held by a wall
 * goes idle although its input is still pushed. Update reads that speed to choose and pace the
 * clips.
 */
#include "platform/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

namespace engine {

void CharacterController::Describe(FieldTable<CharacterController>& fields) {
  fields.field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("maxSlope", &CharacterController::maxSlope)
      .field("walkSpeed", &CharacterController::walkSpeed)
      .field("turnSpeed", &CharacterController::turnSpeed)
      .field("gravityScale", &CharacterController::gravityScale)
      .field("cameraRelative", &CharacterController::cameraRelative)
      .field("animation", &CharacterController::animation)
      .field("walkClip", &CharacterController::walkClip)
      .field("idleClip", &CharacterController::idleClip)
      .field("walkClipSpeed", &CharacterController::walkClipSpeed);
}

Vec3 CharacterController::MoveVector(float horizontal, float vertical, const Vec3& viewForward, const Vec3& viewRight) {
  // Rescaling to unit length keeps the camera's pitch from slowing the walk; a vector pointing
  // straight up or down gives zero instead of a division by zero.
  auto flat = [](Vec3 v) {
    v.y = 0.0f;
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec3(0.0f);
  };
  Vec3 move = std::clamp(vertical, -1.0f, 1.0f) * flat(viewForward) + std::clamp(horizontal, -1.0f, 1.0f) * flat(viewRight);
  // A diagonal push is as fast as a straight one.
  float length = glm::length(move);
  return length > 1.0f ? move / length : move;
}

void CharacterController::Awake() {
  EnsureBody();
  if (!animation) animation = gameObject().GetComponentInChildren<Animation>();
}

void CharacterController::EnsureBody() {
  GameObject& object = gameObject();
  if (!object.GetComponent<Rigidbody>()) {
    auto& body = object.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
  }
  if (!object.GetComponent<Collider>()) {
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    // The transform's origin is at the feet, so a height of 1.8 puts the centre at 0.9.
    capsule.center = Vec3(0.0f, height * 0.5f, 0.0f);
  }
}

void CharacterController::Update() { PlayClips(); }

void CharacterController::PlayClips() {
  Animation* clips = animation.get();
  if (!clips) return;
  bool walking = speed_ > 0.15f;
  // walking_ starts false, so without clipsStarted_ a character standing still would never start
  // its idle clip.
  if (!clipsStarted_ || walking != walking_) {
    clips->Play(walking ? walkClip : idleClip);
    walking_ = walking;
    clipsStarted_ = true;
  }
  // At 2.4 m/s with a clip speed of 1.4 the rate is about 1.71.
  clips->SetSpeed(0, walking ? std::clamp(speed_ / std::max(walkClipSpeed, 0.1f), 0.5f, 2.0f) : 1.0f);
}

void CharacterController::FixedUpdate() {
  float dt = Time::fixedDeltaTime();
  if (dt <= 0.0f || !backend_) return;
  Transform& transform = gameObject().transform();
  Vec3 forward(0, 0, 1), right(1, 0, 0);
  if (cameraRelative) {
    if (Camera* view = Camera::main()) {
      forward = view->transform().forward();
      right = view->transform().right();
    }
  }
  move_ = MoveVector(inputHorizontal, inputVertical, forward, right);
  Vec3 before = transform.position();
  Vec3 after = StepBackend(before, move_ * walkSpeed * dt, dt);
  Vec3 travelled = after - before;
  // Falling or stepping up must not count as walking speed.
  travelled.y = 0.0f;
  speed_ = glm::length(travelled) / dt;
  transform.setPosition(after);
  lastFeet_ = after;
  if (glm::length(move_) > 0.05f) {
    float target = glm::degrees(std::atan2(move_.x, move_.z));
    float current = transform.eulerAngles().y;
    // Takes the short way round: from 350 to 10 degrees the difference -340 becomes +20.
    float delta = std::remainder(target - current, 360.0f);
    float turn = std::clamp(delta, -turnSpeed * dt, turnSpeed * dt);
    transform.setRotation(mathf::Euler(Vec3(0.0f, current + turn, 0.0f)));
  }
}

}  // namespace engine
