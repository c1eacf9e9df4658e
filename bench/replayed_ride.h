// A headless ride of a tape, set up as --replay sets one up: a fresh Engine with the game prepared, the
// headless subsystems, the build list and the tape's step; every scene load puts a deck playing the tape on
// the ridden bike (in its Start, right after the ride set-up's, on the scene's first frame); then the
// tape's level is opened.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "bike/bike_control.h"
#include "core/config.h"
#include "core/game_configration.h"
#include "platform/engine.h"
#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "ride/gameplay_manager.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"

namespace bench {

class TapeOnBike : public engine::Component {
 public:
  RideTape* tape = nullptr;
  std::size_t* position = nullptr;
  void Start() override {
    if (!Config::gameplayManager || !Config::gameplayManager->Bike) return;
    auto* deck = Config::gameplayManager->Bike->GetComponent<RideTapeDeck>();
    if (!deck) deck = &Config::gameplayManager->Bike->gameObject().AddComponent<RideTapeDeck>();
    deck->tape = tape;
    deck->position = position;
    deck->startPosition = 0;
    deck->recording = false;
  }
};

// False when the level's scene did not load. `beforeLoad` runs once the engine is set up, before the level
// opens (for settings a benchmark wants stored first). The tape and position must outlive the ride.
inline bool OpenReplayedRide(engine::Engine& engine, RideTape& tape, std::size_t& position,
                             const std::function<void()>& beforeLoad = {}) {
  const std::string assets = MOTORBIKE_ASSET_DIR;
  app::PrepareGame(engine);
  engine::layers::LoadNames(assets + "/settings/layers.json");
  app::InstallSubsystems(engine, {});
  engine.scenes().LoadBuildList(assets + "/settings/build.json");
  engine.clock().setFixedDeltaTime(tape.fixedStep);
  if (beforeLoad) beforeLoad();
  engine.scenes().OnSceneLoaded([&engine, &tape, &position](const engine::SceneInfo&) {
    auto& harness = engine.world().CreateObject("Tape on bike").AddComponent<TapeOnBike>();
    harness.tape = &tape;
    harness.position = &position;
  });
  const bool free = tape.mode == "free";
  Config::_Mode = free ? MODE::FreeMode : MODE::StuntMode;
  if (free) GameConfigration::SetCurrentLevelFree(tape.level - 1);
  if (!free) GameConfigration::SetCurrentLevelStunt(tape.level - 1);
  return engine.scenes().LoadSceneNow(free ? "Freemode" : "Stuntmode");
}

}  // namespace bench
