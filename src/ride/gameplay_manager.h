// GameplayManager: the ride set-up. Before the scene's first frame it switches on the stored level, clones
// the selected bike at the level's spawn point facing 90 degrees of yaw, holds the controls back for
// _timeReset seconds, seats the selected rider and points the ride camera at the bike.
#pragma once

#include <cstdint>
#include <vector>

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/character_rip.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/routines.h"
#include "platform/scenes.h"

class GameplayManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<GameplayManager>& fields);
  std::int32_t CurrentCharacter = 0;  // index of the selected rider
  std::int32_t CurrentMotor = 0;      // index of the selected bike
  float _timeReset = 1.0f;            // seconds after the spawn during which the bike ignores the controls
  std::vector<engine::Ref<BikeControl>> ListMotor;            // entry 0 is the ridden bike
  std::vector<engine::Ref<BikeAnimation>> ListCharacter;      // riders spawned in this ride
  std::vector<const engine::Template*> bikeControll;           // bike templates by bike ID
  std::vector<const engine::Template*> CharControll;           // rider templates by rider ID
  engine::Ref<BikeControl> Bike;
  engine::Ref<CharacterRip> _CharacterRip;
  engine::Ref<BikeAnimation> Char;
  engine::Vec3 seat{0.0f, 0.8f, 0.4f};  // the rider's place on the bike's MainBody (m, local)
  // The coin effect and sound the bike's contact handler plays, for bike templates that bring none.
  engine::Ref<engine::ParticleSystem> FxCoin;
  engine::Ref<engine::AudioSource> SfxCoin;

  void Awake() override;
  void Start() override;

  void DefaultMotor();
  void LinkIK();
  engine::Routine TimeReset(float time);

 private:
  void SetupCamera();
};
