// PhysicMotor: the bike's contact handler. It sorts the trigger volumes the bike enters (camera zones, the
// finish, dead zones, coins, bottles, checkpoints) and reacts to each.
#pragma once

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/routines.h"

class PhysicMotor : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PhysicMotor>& fields);
  bool Dead = false;                               // a dead zone was touched in this ride
  engine::Ref<engine::Transform> CurrentPosition;  // respawn point: the spawn, then the last checkpoint
  engine::Ref<engine::ParticleSystem> FxCoin;      // played on each coin contact
  engine::Ref<engine::AudioSource> SfxCoin;        // played on each coin contact

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // After time seconds of game time, shows the in-game loading panel, which reloads the ride.
  engine::Routine ReSpawn(float time);

 private:
  void EnterDeadZone();
};
