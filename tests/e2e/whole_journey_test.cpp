// The whole game as a player goes through it, headless from the splash: the menu, the rider selection, the
// garage, a walk into the stand of an owned bike, play, the stunt tab, level 2 ridden by its shipped
// replay to the finish, Next, back Home to the garage and back to the menu; each step's scene, stored
// keys and wallet checked on the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/config.h"
#include "core/game_configration.h"
#include "frontend/garage_scene_fixture.h"
#include "frontend/ui_menu_controller.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/itemlevel.h"
#include "ride/level_free_manager.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"
#include "ride/ui_game_manager.h"

namespace {

// Puts the tape on the ridden bike as soon as the ride set-up has made it, as --replay does.
class TapeHarness : public engine::Component {
 public:
  static inline RideTape* tape = nullptr;
  static inline std::size_t* position = nullptr;
  void Start() override {
    GameplayManager* gameplay = Config::gameplayManager.get();
    if (!gameplay || !gameplay->Bike || !tape) return;
    auto& deck = gameplay->Bike->gameObject().AddComponent<RideTapeDeck>();
    deck.tape = tape;
    deck.position = position;
  }
};

class WholeJourneyTest : public garage_testing::GarageSceneTest {
 protected:
  WholeJourneyTest() {
    AddComponents([](engine::ComponentRegistry& registry) { registry.Add<TapeHarness>("TapeHarness", engine::NoFields); });
  }
  ~WholeJourneyTest() override {
    TapeHarness::tape = nullptr;
    TapeHarness::position = nullptr;
  }

  // Steps frames until the condition holds; false when it has not within the time given.
  bool StepUntil(const std::function<bool()>& condition, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }
  std::int32_t StoredInt(const char* key) { return engine().prefs().GetInt(key, -1); }
};

TEST_F(WholeJourneyTest, FromTheSplashThroughTheGarageAndAStuntRideToTheRewardAndBack) {
  // A returning player with 250 coins who has cleared stunt level 1 and took today's login reward.
  StorePlayer(250);
  engine().prefs().SetInt("LevelClearStunt", 1);
  device().now = engine::LocalDateTime{2026, 3, 5, 12, 0, 0};
  engine().prefs().SetInt("count_login", 1);
  engine().prefs().SetInt("login_7_claimed", 1);
  engine().prefs().SetString("last_day_play", "2026-03-05 08:00:00");
  RideTape tape;
  std::string error;
  ASSERT_TRUE(tape.Load(std::string(MOTORBIKE_ASSET_DIR) + "/replays/stunt_2.json", error)) << error;
  ASSERT_EQ(tape.mode, "stunt");
  ASSERT_EQ(tape.level, 2);
  engine().clock().setFixedDeltaTime(tape.fixedStep);
  std::size_t position = 0;
  TapeHarness::tape = &tape;
  TapeHarness::position = &position;
  engine().scenes().OnSceneLoaded([this](const engine::SceneInfo& scene) {
    if (scene.name == "Stuntmode") engine().world().CreateObject("Tape harness").AddComponent<TapeHarness>();
  });

  // The splash hands over to the menu at build position 1.
  ASSERT_TRUE(engine().scenes().LoadSceneNow("Splash"));
  EXPECT_EQ(Scene(), "Splash");
  ASSERT_TRUE(StepUntil([&] { return Scene() == "Character"; }, 5));
  EXPECT_EQ(StoredInt("Reward session"), 1) << "a launch before any session was counted";
  Step(2);
  EXPECT_EQ(Wallet::Balance(), 250);

  // Menu: play, then select the rider on show; the loading panel opens the garage.
  Click("Canvas/UIMenu/BtnPlay");
  Click("Canvas/UISelectCharacter/Info/BtnSelect");
  ASSERT_TRUE(StepUntil([&] { return Scene() == "Motor"; }, 10));
  Step(3);
  ASSERT_TRUE(Config::uigGarageManage && Config::playerManager);
  EXPECT_EQ(ui().txtCash->text, "250");
  EXPECT_FALSE(Shown(ui().BtnPlay));

  // Walk with the joystick to the first stand (bike 0, owned from the start), far left and behind the spawn,
  // passing left of the second stand.
  engine::Joystick& stick = *garage().LeftJoystick;
  stick.SetInput(engine::Vec2(-0.85f, 0.53f));
  ASSERT_TRUE(StepUntil([&] { return Shown(ui().BtnPlay); }, 8)) << "the rider reached a stand";
  stick.Release();
  Step(5);
  EXPECT_EQ(rider().CurrentMotor, 0);
  EXPECT_FALSE(Shown(ui().BtnBuy) || Shown(ui().BtnReward)) << "an owned bike offers play only";

  // Play, the stunt tab and its level 2.
  Click("Canvas/UIController/BtnPlay");
  EXPECT_EQ(ui().TextBtn->text, "MODE SELECTION");
  EXPECT_NE(StoredBikes().find("\"currentMotor\":0"), std::string::npos);
  Click("Canvas/UISelectLevel/TabStunt");
  Click("Canvas/UISelectLevel/StuntLevels/Level2");
  EXPECT_EQ(StoredInt("CurrentLevelStunt"), 1);
  ASSERT_TRUE(StepUntil([&] { return Scene() == "Stuntmode"; }, 10));
  Step(1);
  ASSERT_TRUE(Config::levelManager);
  EXPECT_EQ(Config::levelManager->CurrentIndex(), 1);
  Itemlevel* level = Config::levelManager->CurrentItemlevel();
  ASSERT_NE(level, nullptr);
  const std::int32_t reward = level->informationLevel.Coin;
  EXPECT_GT(reward, 0);

  // The shipped replay rides it to the finish; the next level unlocks and Next appears.
  ASSERT_TRUE(StepUntil([&] { return Config::finishZone && Config::finishZone->Win; }, 60)) << "finished";
  UIGameManager& hud = *Config::uiGameManager;
  ASSERT_TRUE(StepUntil([&] { return Shown(hud.BtnNext); }, 8));
  EXPECT_EQ(StoredInt("LevelClearStunt"), 2);
  EXPECT_EQ(Wallet::Balance(), 250) << "finishing alone credits nothing";
  EXPECT_GT(position, 300u) << "the tape rode the bike there";

  // Next credits the level's coins, stores level 3 and reloads the ride on it.
  const int handle = engine().scenes().activeScene().handle;
  Click("Canvas/UIWin/BtnNext");
  ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeScene().handle != handle; }, 15));
  EXPECT_EQ(Scene(), "Stuntmode");
  EXPECT_EQ(StoredInt("CurrentLevelStunt"), 2);
  EXPECT_EQ(Wallet::Balance(), 250 + reward);
  Step(2);
  ASSERT_TRUE(Config::levelManager);
  EXPECT_EQ(Config::levelManager->CurrentIndex(), 2);

  // Home from the pause panel goes back to the garage, which shows the new balance and level 3 current.
  Click("Canvas/BtnPause");
  Click("Canvas/UISetting/BtnHomePause");
  ASSERT_TRUE(StepUntil([&] { return Scene() == "Motor"; }, 5));
  Step(3);
  EXPECT_EQ(ui().txtCash->text, std::to_string(250 + reward));
  EXPECT_EQ(data().dataMotor.currentMotor, 0);
  engine::GameObject* third = ui().LevelButtonStunt[2].get();
  EXPECT_TRUE(third->GetComponent<engine::Button>()->interactable) << "stunt level 3 is open now";
  EXPECT_FALSE(ui().LevelButtonStunt[3]->GetComponent<engine::Button>()->interactable);

  // And back from the garage view to the menu.
  Click("Canvas/TopBar/BtnBack");
  ASSERT_TRUE(StepUntil([&] { return Scene() == "Character"; }, 5));
  Step(2);
  EXPECT_EQ(Wallet::Balance(), 250 + reward);
}

}  // namespace
