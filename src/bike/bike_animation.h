// BikeAnimation: the rider on the bike. It seats the character on the bike's visible body, drives the
// animator from the bike's state, pins hands and feet to the grips and pegs, throws the rider off as a
// ragdoll when he strikes something at speed, and puts him back on the bike RestTime seconds later. In
// the air it slowly turns the bike towards the ground below.
#pragma once

#include <vector>

#include "bike/ik_points_class.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/character_joint.h"
#include "platform/physics.h"

class BikeControl;

class BikeAnimation : public engine::Component, public engine::AnimatorIKListener {
 public:
  static void Describe(engine::FieldTable<BikeAnimation>& fields);  // for scene data and cloning
  engine::Ref<engine::Animator> animator;
  bool ikActive = true;
  float RestTime = 5.0f;  // s off the bike after a crash
  IKPointsClass IKPoints;
  int layerMask = 0;  // layers the obstacle test hits
  engine::Ref<engine::Transform> myBike;
  engine::Ref<engine::Transform> player;  // the animated character; empty: this object
  engine::Ref<engine::Transform> eventPoint;
  engine::Ref<engine::AudioSource> crashSound;
  engine::Ref<BikeControl> BikeScript;
  engine::Ref<engine::Rigidbody> RigidBike;
  engine::Vec3 myPosition{0.0f};  // the seated pose, local to the bike's MainBody
  engine::Quat myRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float timer = 0.0f;  // s until the rider is put back; 0 while riding
  float steer = 0.0f;
  float speed = 0.0f;  // signed: negative while reversing
  float groundedTime = 0.0f;
  bool grounded = true;
  engine::Vec3 direction{0.0f, -1.0f, 0.0f};  // of the fall ray
  engine::Vec3 direction_object{0.0f};         // of the obstacle ray: the bike's forward, each step

  static constexpr float kFallRay = 15.0f;      // m
  static constexpr float kObstacleRay = 1.5f;   // m
  static constexpr float kThrowSpeed = 50.0f;   // speedometer units; strictly above throws the rider
  static constexpr float kSteerSpeed = 50.0f;   // the rider leans with the bars only above this
  // The bike's up against the world's (cos of its tilt) below which the rider's body is checked against
  // the track each step: tipped over or on its back, the seated rider would otherwise sink into it.
  static constexpr float kTippedOver = 0.5f;

  void SetupChar();
  // true: the ragdoll is live (bones simulated and colliding); false: the animation owns the bones.
  void DisableRagdoll(bool active);

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnAnimatorIK(int layerIndex) override;

 private:
  void AirAttitude(float dt);
  void ObstacleTest();
  // True (and the rider lifted clear) when a seated rider's body meets the track.
  bool BodyMeetsTrack();
  // Off the bike as a ragdoll, from the obstacle test or from meeting the track.
  void Throw();
  void Seat();

  // The animator's parameters set every step, by id, and the animator they were found on (a Ref: one
  // made where a destroyed one was is another).
  struct ParameterIds {
    engine::Ref<engine::Animator> animator;
    int speed = -1, right = -1, grounded = -1, upright = -1;
  };
  ParameterIds& IdsOf(engine::Animator& anim);
  ParameterIds ids_;
  bool ragdollLive_ = true;  // as DisableRagdoll last left the bones
  float sitUp_ = 0.0f;  // the bike's sitting-up share, given to the animator as "upright"
  std::vector<engine::Ref<engine::Rigidbody>> bodies_;  // the ragdoll's, found once
  std::vector<engine::Ref<engine::Collider>> colliders_;
  std::vector<engine::Ref<engine::CharacterJoint>> joints_;
};
