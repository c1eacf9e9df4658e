// A ride scene from the shipped assets, run headless as the program runs it: the real scene file, the bike
// templates, physics, UI and the Manager, with in-memory stores and the scripted device.
#pragma once

#include <string>

#include "bike/bike_control.h"
#include "core/config.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/physics_world.h"
#include "platform/ui.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/level_free_manager.h"
#include "ride/physic_motor.h"
#include "ride/ui_game_manager.h"
#include "support/scene_fixture.h"

namespace testing_support {

class RideFixture : public SceneFixture {
 protected:
  RideFixture() {
    engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
    engine().scenes().LoadBuildList(std::string(MOTORBIKE_ASSET_DIR) + "/settings/build.json");
  }
  ~RideFixture() override { Config::_Mode = MODE::FreeMode; }

  // Stores the mode and level as the garage does, loads the mode's ride scene and runs its first frame.
  void StartRide(MODE mode, int levelIndex) {
    Config::_Mode = mode;
    if (mode == MODE::FreeMode) GameConfigration::SetCurrentLevelFree(levelIndex);
    if (mode == MODE::StuntMode) GameConfigration::SetCurrentLevelStunt(levelIndex);
    ASSERT_TRUE(engine().scenes().LoadSceneNow(mode == MODE::StuntMode ? "Stuntmode" : "Freemode"));
    // The level's start event is sent before the first frame; the analytics service counts as ready here.
    ASSERT_TRUE(Manager::instance);
    Manager::instance->analyticsIsReady = true;
    Step();
  }

  std::string scene() { return engine::Scenes::GetActiveScene().name; }
  UIGameManager& ui() { return *Config::uiGameManager; }
  LevelFreeManager& levels() { return *Config::levelManager; }
  BikeControl& bike() { return *Config::gameplayManager->Bike; }
  engine::Rigidbody& body() { return *bike().myRigidbody; }
  std::int32_t wallet() { return Manager::database->Coin(); }
  std::vector<engine::AnalyticsEvent>& events() {
    return static_cast<engine::RecordingAnalytics&>(engine().analytics()).events;
  }
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

  // The level's finish trigger and a point on the track some metres before it.
  FinishZone& finish() { return *Config::finishZone; }
  // Puts the bike on the track just before the finish, rolling, with the controls given back.
  void PlaceBeforeFinish(float metres = 4.0f) {
    engine::Vec3 f = finish().transform().position();
    body().setPosition(engine::Vec3(f.x - metres, f.y - 2.0f + 0.9f, 0.0f));
    body().setVelocity(engine::Vec3(8.0f, 0.0f, 0.0f));
  }
  // Runs frames until the in-game loading panel is up (it reloads the scene a few frames later); returns the
  // game seconds that took, or -1 when it did not come up within maxSeconds of game time.
  double SecondsUntilLoadingShown(double maxSeconds) {
    const double start = engine().clock().time();
    while (engine().clock().time() - start < maxSeconds) {
      Step();
      if (Shown(ui().UILoading)) return engine().clock().time() - start;
    }
    return -1.0;
  }
  // Runs frames until the finish has been reached; false after max seconds.
  bool RunUntilWin(double maxSeconds = 5.0) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !finish().Win; ++i) Step();
    return finish().Win;
  }
};

}  // namespace testing_support
