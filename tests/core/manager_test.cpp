// The player data store: the first run, the stored texts, the wallet's saving policy, the Coin rule, the
// level unlock rule, and what happens to records that cannot be read.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/constant.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "platform/analytics.h"
#include "platform/json_record.h"
#include "platform/prefs.h"
#include "support/scene_fixture.h"

namespace {

constexpr const char* kManagerScene = R"({"objects":[{"name":"Manager","components":[{"type":"Manager",
    "MaxlevelFreeMode": 9, "MaxlevelStuntMode": 7,
    "dataMotor": {"currentMotor": 0, "motos": [{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]},
    "dataCharacter": {"currentCharacter": 0, "characters": [{"ID":0,"Reward":0,"Active":true},
                                                            {"ID":1,"Reward":0,"Active":false}]}}]}]})";

constexpr const char* kNewWallet =
    R"({"_coin":0,"_totalCoin":0,"_spendCoin":0,"_timePlay":0,"_timePlayLevel":0,"_iapCount":0,"_adsCount":0})";

class ManagerTest : public testing_support::SceneFixture {
 protected:
  Manager& StartManager(const char* scene = kManagerScene) {
    Load(scene);
    Step();  // the load sequence runs before the first frame
    return *Manager::instance;
  }
  engine::PrefStore& prefs() { return engine().prefs(); }
};

TEST_F(ManagerTest, FirstRunStoresTheExactRecords) {
  Manager& manager = StartManager();
  EXPECT_EQ(prefs().GetInt("FirstTime", 0), 1);
  EXPECT_EQ(prefs().GetString("MotorGame"), kNewWallet);
  EXPECT_EQ(prefs().GetString("data_Motor"),
            R"({"currentMotor":0,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  EXPECT_EQ(prefs().GetString("data_character"),
            R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  ASSERT_TRUE(Manager::database);
  EXPECT_EQ(Manager::database->Coin(), 0);
  EXPECT_EQ(manager.gameObject().scene(), engine::World::kPersistentScene) << "the Manager survives scene loads";
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(ManagerTest, CountConstructorsBuildTheDefaultListAndSurviveZero) {
  EXPECT_EQ(engine::ToJson(DataMotor(2)),
            R"({"currentMotor":0,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  EXPECT_EQ(engine::ToJson(DataCharacter(1)),
            R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":0,"Active":true}]})");
  EXPECT_TRUE(DataMotor(0).motos.empty());
  EXPECT_TRUE(DataCharacter(-3).characters.empty());
  EXPECT_FALSE(_Motor(true).ID != 0 || !_Motor(true).Active);
  EXPECT_EQ(_Character(4, false).ID, 4);
}

TEST_F(ManagerTest, LaterRunsReadTheStoredListsInsteadOfTheShippedOnes) {
  prefs().SetInt("FirstTime", 1);
  prefs().SetString("MotorGame", R"({"_coin":120,"_totalCoin":200,"_spendCoin":80})");
  prefs().SetString("data_Motor", R"({"currentMotor":1,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":2,"Active":true}]})");
  Manager& manager = StartManager();
  EXPECT_EQ(Manager::database->Coin(), 120);
  EXPECT_EQ(Manager::database->TimePlay(), 0) << "fields missing from an older record read as 0";
  EXPECT_EQ(manager.dataMotor.currentMotor, 1);
  EXPECT_EQ(manager.dataMotor.motos[1].Reward, 2);
  // The rider list was absent: the shipped one is stored as it is.
  EXPECT_EQ(prefs().GetString("data_character"), engine::ToJson(manager.dataCharacter));
}

TEST_F(ManagerTest, CoinSetterBooksEarnedAndSpent) {
  struct Step {
    std::int32_t set, coin, total, spent;
  };
  const Step steps[] = {{50, 50, 50, 0}, {50, 50, 50, 0}, {20, 20, 50, 30}, {100, 100, 130, 30}, {0, 0, 130, 130}};
  Database wallet;
  for (const auto& s : steps) {
    wallet.Coin(s.set);
    EXPECT_EQ(wallet.Coin(), s.coin);
    EXPECT_EQ(wallet.TotalCoin(), s.total) << "after setting " << s.set;
    EXPECT_EQ(wallet.SpendCoin(), s.spent) << "after setting " << s.set;
    EXPECT_EQ(wallet.Coin(), wallet.TotalCoin() - wallet.SpendCoin());
  }
}

TEST_F(ManagerTest, WalletReachesStorageOnlyOnPauseOrQuit) {
  StartManager();
  Manager::database->Coin(Manager::database->Coin() + 75);
  Step(30);
  EXPECT_EQ(prefs().GetString("MotorGame"), kNewWallet) << "coin changes live in memory until a save";
  StepSeconds(2.0);
  engine().SetApplicationPaused(true);
  auto stored = engine::FromJson<Database>(prefs().GetString("MotorGame"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Coin(), 75);
  EXPECT_EQ(stored->TimePlay(), 0) << "the record is saved before the played time is added";
  EXPECT_EQ(Manager::database->TimePlay(), 2) << "whole seconds of game clock since the last pause";
  engine().SetApplicationPaused(false);
  Manager::database->Coin(10);
  engine().Quit();
  stored = engine::FromJson<Database>(prefs().GetString("MotorGame"));
  EXPECT_EQ(stored->Coin(), 10);
  EXPECT_EQ(stored->TimePlay(), 2);
}

TEST_F(ManagerTest, LevelUnlockRule) {
  struct Case {
    std::int32_t current, clear;
    bool unlocked;
    std::int32_t clearAfter;
  };
  const Case cases[] = {{3, 5, false, 5}, {5, 5, true, 6}, {0, 0, true, 1}, {7, 5, true, 6}};
  for (const auto& c : cases) {
    GameConfigration::SetCurrentLevelFree(c.current);
    prefs().SetInt("LevelClearFree", c.clear);
    GameConfigration::SetCurrentLevelStunt(c.current);
    prefs().SetInt("LevelClearStunt", c.clear);
    EXPECT_EQ(GameConfigration::CheckLevelUnlockFree(), c.unlocked) << c.current << " of " << c.clear;
    EXPECT_EQ(GameConfigration::LevelClearFree(), c.clearAfter);
    EXPECT_EQ(GameConfigration::CheckLevelUnlockStunt(), c.unlocked);
    EXPECT_EQ(GameConfigration::LevelClearStunt(), c.clearAfter);
    EXPECT_EQ(GameConfigration::CurrentLevelFree(), c.current) << "completing a level does not move the current one";
  }
}

TEST_F(ManagerTest, ActiveLevelMovesBothModesToTheirLastLevelOnEveryCreation) {
  std::string scene = kManagerScene;
  scene.replace(scene.find("\"MaxlevelFreeMode\""), 0, "\"ActiveLevel\": true, ");
  StartManager(scene.c_str());
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 9);
  EXPECT_EQ(GameConfigration::CurrentLevelStunt(), 7);
  GameConfigration::SetCurrentLevelFree(2);
  Load(scene);  // a second copy stays unregistered but still applies the switch
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 9);
  EXPECT_NE(Manager::instance.get(), nullptr);
}

TEST_F(ManagerTest, ASecondManagerLeavesTheLiveDataAlone) {
  Manager& first = StartManager();
  Manager::database->Coin(40);  // not saved yet: the wallet reaches storage on pause or quit
  Load(kManagerScene);          // the start-up scene's Manager once more
  Step();
  EXPECT_EQ(Manager::instance.get(), &first);
  ASSERT_TRUE(Manager::database);
  EXPECT_EQ(Manager::database->Coin(), 40) << "the load sequence runs once per process";
}

TEST_F(ManagerTest, UnreadableRecordsAreKeptAsideAndTheGameGoesOn) {
  prefs().SetInt("FirstTime", 1);
  prefs().SetString("MotorGame", "{\"_coin\":12");  // cut short
  prefs().SetString("data_Motor", "not json");
  prefs().SetString(Manager::UnreadableKey("data_Motor"), "an older unreadable copy");
  Manager& manager = StartManager();
  EXPECT_EQ(Manager::database->Coin(), 0);
  EXPECT_EQ(prefs().GetString("MotorGame.unreadable"), "{\"_coin\":12");
  EXPECT_EQ(prefs().GetString("data_Motor.unreadable"), "an older unreadable copy") << "earlier copies are never overwritten";
  EXPECT_EQ(prefs().GetString("data_Motor.unreadable.2"), "not json");
  EXPECT_EQ(prefs().GetString("data_Motor"), engine::ToJson(manager.dataMotor)) << "the shipped list is stored in its place";
  engine().SetApplicationPaused(true);
  EXPECT_EQ(prefs().GetString("MotorGame.unreadable"), "{\"_coin\":12") << "still there after the wallet is saved";
}

TEST_F(ManagerTest, ServicesToastAnalyticsAndSwitchingOff) {
  Manager& manager = StartManager();
  auto& analytics = static_cast<engine::RecordingAnalytics&>(engine().analytics());
  manager.LogEventAnalytics("dropped");
  manager.analyticsIsReady = true;
  manager.LogEventAnalytics("Start_Level_1");
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "Start_Level_1");
  manager.ShowMessage(Constant::NO_INTERNET);
  ASSERT_EQ(device().toasts().size(), 1u);
  EXPECT_EQ(device().toasts()[0].text, "No connect internet");
  auto& panel = world().CreateObject("Panel");
  EXPECT_TRUE(manager.CallMethod("UnActicve", engine::MethodArgument{nullptr, &panel}));
  EXPECT_FALSE(panel.activeSelf());
}

TEST(ConfigTest, SlotsStartEmptyAndReadEmptyOnceTheirSceneIsGone) {
  engine::Engine engine;
  engine.world().SetActiveScene(engine.world().CreateScene("Ride", -1));
  EXPECT_EQ(Config::_Mode, MODE::FreeMode);
  EXPECT_EQ(static_cast<int>(ControlMode::simple), 1);
  EXPECT_FALSE(Config::levelManager);
  auto& object = engine.world().CreateObject("Carrier");
  engine::Ref<Manager> slot = &object.AddComponent<Manager>();
  EXPECT_TRUE(slot);
  engine.world().UnloadScene(object.scene());
  EXPECT_FALSE(slot) << "a slot of an unloaded scene can never be used by mistake";
}

}  // namespace
