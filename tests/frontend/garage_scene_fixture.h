// The real garage scene ("Motor") in a headless Engine with in-memory stores, on the scripted ad network
// of the services fixture (launched only by the tests that need ads), with a stored player set up first.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/script_runner.h"
#include "core/config.h"
#include "core/manager.h"
#include "frontend/garage_manager.h"
#include "frontend/pick_motor.h"
#include "frontend/player_manager.h"
#include "frontend/ui_garage_manager.h"
#include "frontend/wallet.h"
#include "monetisation/services_fixture.h"
#include "platform/audio.h"
#include "platform/physics_world.h"
#include "platform/ui.h"
#include "support/script_play.h"

namespace garage_testing {

class GarageSceneTest : public testing_support::ServicesFixture {
 protected:
  GarageSceneTest() { Prepare(); }
  ~GarageSceneTest() override {
    Config::_Mode = MODE::FreeMode;
    Config::_StatePlayer = STATEPLAYER::Getoutmotor;
    Config::_StateSceneMotor = StateSceneMotor::Home;
    Config::_States = STATES::HomeMenu;
  }

  // What the program sets up before its first scene beyond the installed subsystems (audio, physics with
  // its settings, UI): layer names and the build list.
  void Prepare() {
    engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
    engine().scenes().LoadBuildList(std::string(MOTORBIKE_ASSET_DIR) + "/settings/build.json");
    engine::PhysicsWorld::Get().LoadSettings(std::string(MOTORBIKE_ASSET_DIR) + "/settings/physics.json");
  }
  // A new run on the same store, for the next case of a table (which stores its own player).
  void NextLaunch() {
    Relaunch();
    Prepare();
  }

  // A stored player with this many coins and these bikes owned (bike 0 is always owned).
  void StorePlayer(std::int32_t coins, std::initializer_list<int> owned = {}, std::int32_t currentMotor = 0) {
    auto& prefs = engine().prefs();
    prefs.SetInt("FirstTime", 1);
    prefs.SetString("MotorGame", "{\"_coin\":" + std::to_string(coins) + ",\"_totalCoin\":" + std::to_string(coins) +
                                     ",\"_spendCoin\":0,\"_timePlay\":0,\"_timePlayLevel\":0,\"_iapCount\":0,\"_adsCount\":0}");
    std::string motos;
    for (int id = 0; id < 4; ++id) {
      bool active = id == 0 || std::find(owned.begin(), owned.end(), id) != owned.end();
      motos += std::string(id ? "," : "") + "{\"ID\":" + std::to_string(id) + ",\"Reward\":0,\"Active\":" +
               (active ? "true" : "false") + "}";
    }
    prefs.SetString("data_Motor", "{\"currentMotor\":" + std::to_string(currentMotor) + ",\"motos\":[" + motos + "]}");
  }

  // Opens the garage and runs its first frames (the load sequence, every Start, the rider placed).
  void Open() {
    ASSERT_TRUE(engine().scenes().LoadSceneNow("Motor"));
    Step(3);
    ASSERT_TRUE(Config::uigGarageManage);
    ASSERT_TRUE(Config::garageManager);
    ASSERT_TRUE(Config::playerManager) << "the rider is placed and started";
  }

  UIGarageManager& ui() { return *Config::uigGarageManage; }
  GarageManager& garage() { return *Config::garageManager; }
  PlayerManager& rider() { return *Config::playerManager; }
  Manager& data() { return *Manager::instance; }

  static PickMotor& Stand(int id) {
    engine::GameObject* object = engine::GameObject::Find("Garage/Stands/Stand" + std::to_string(id));
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<PickMotor>();
  }
  // The rider steps into a stand's zone, as its trigger reports it, and a frame passes.
  void Enter(int id) {
    rider().EnterStand(Stand(id));
    Step();
  }
  void Leave(int id) {
    rider().LeaveStand(Stand(id));
    Step();
  }

  static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
  std::string Scene() { return engine().scenes().activeScene().name; }
  bool ToastShown(const std::string& text) {
    return std::any_of(device().toasts().begin(), device().toasts().end(), [&](const auto& t) { return t.text == text; });
  }
  void Click(const std::string& path) {
    std::string why;
    ASSERT_TRUE(engine::ui::Click(path, &why)) << path << ": " << why;
  }
  // One rewarded video watched to its reward on the scripted network.
  void WatchVideo() {
    ads->Displayed(engine::AdFormat::Rewarded, kReward);
    ads->Rewarded(kReward);
    ads->Hidden(engine::AdFormat::Rewarded, kReward);
    StepSeconds(0.5);
    ads->ready.push_back(kReward);
  }
  // Plays a run script (the --script steps) to its end, as the program would.
  void Play(const std::string& script) { testing_support::PlayScript(engine(), script); }
  std::string StoredBikes() { return engine().prefs().GetString("data_Motor", ""); }
};

}  // namespace garage_testing
