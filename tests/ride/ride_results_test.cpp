// The end of a ride in the shipped scenes: the win sequence and its timing, the win panel's buttons and what
// each credits, the coin flight into the next level, and Next on the last level.
#include <gtest/gtest.h>

#include "core/constant.h"
#include "monetisation/tracking_event.h"
#include "platform/input.h"
#include "ride/anim_coin.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;

class RideResultsTest : public RideFixture {
 protected:
  // Rides free level `index` to its finish; the frame of the contact is the time origin of the results.
  void FinishLevel(int index) {
    StartRide(MODE::FreeMode, index);
    StepSeconds(1.2);  // controls back
    PlaceBeforeFinish();
    ASSERT_TRUE(RunUntilWin());
  }
  // Through the win panel, waiting for its buttons.
  void ToButtons() { StepSeconds(5.1); }
  void Click(const std::string& path) {
    std::string why;
    ASSERT_TRUE(engine::ui::Click(path, &why)) << path << ": " << why;
  }
};

TEST_F(RideResultsTest, WinPanelShowsTwoSecondsAfterTheFinishAndHomeNextThreeSecondsLater) {
  engine::Prefs::SetInt(GameConfigration::levelClearFree, 1);  // level 2 is the highest unlocked one
  FinishLevel(1);
  EXPECT_TRUE(finish().isSlow);
  EXPECT_FALSE(Shown(ui().UIController)) << "the riding controls go at the line";
  StepSeconds(1.9);
  EXPECT_FALSE(Shown(ui().UIWin));
  StepSeconds(0.2);
  ASSERT_TRUE(Shown(ui().UIWin));
  EXPECT_EQ(ui().textCoin->text, std::to_string(levels().itemlevelFree->informationLevel.Coin));
  EXPECT_EQ(ui().textReward->text, std::to_string(levels().itemlevelFree->informationLevel.CoinBonus));
  EXPECT_EQ(GameConfigration::LevelClearFree(), 2) << "completing the highest unlocked level unlocks the next";
  EXPECT_FALSE(Shown(ui().UIRate)) << "level index 1 is not a rating level: the panel stays as it was";
  StepSeconds(2.8);
  EXPECT_FALSE(Shown(ui().BtnHome));
  EXPECT_FALSE(Shown(ui().BtnNext));
  StepSeconds(0.3);
  EXPECT_TRUE(Shown(ui().BtnHome));
  EXPECT_TRUE(Shown(ui().BtnNext));
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 1) << "completion alone moves nothing";
}

// The keys ride through the same handlers as the on-screen pedals, so they go with them at the line: a key
// held over the finish lets go, as a finger on a hidden pedal does, and the bike rolls to a stop instead of
// riding on under the win shot and off the end of the level.
TEST_F(RideResultsTest, AThrottleKeyHeldOverTheLineLetsGoWithTheControls) {
  StartRide(MODE::StuntMode, 6);
  StepSeconds(1.2);  // controls back
  engine().input().SetAxisOverride("Vertical", 1.0f);
  Step(2);
  ASSERT_EQ(bike().accelFwd, 1.0f) << "the key rides while the controls are shown";
  PlaceBeforeFinish();
  body().setVelocity(engine::Vec3(20.0f, 0.0f, 0.0f));
  ASSERT_TRUE(RunUntilWin());
  Step(2);
  EXPECT_EQ(bike().accelFwd, 0.0f);
  const float atTheLine = bike().speed;
  StepSeconds(3.0);
  EXPECT_LT(bike().speed, atTheLine) << "it slows once let go";
  engine().input().ClearAxisOverride("Vertical");
}

TEST_F(RideResultsTest, NextStoresTheNextLevelCreditsCoinAndReloadsThroughTheArrivingCoin) {
  world().CreateObject("Funnel").AddComponent<TrackingEvent>();  // alive from the splash in a real run
  FinishLevel(4);
  StepSeconds(2.1);
  bool reported = false;
  for (const auto& e : events()) reported = reported || e.name == "fs_level_win_5_Free";
  EXPECT_TRUE(reported) << "completing level index 4 counts level number 5 in the funnel";
  Manager::instance->MaxlevelFreeMode = 5;  // six levels, as the garage would offer them
  ToButtons();
  const int before = wallet();
  const int coin = levels().itemlevelFree->informationLevel.Coin;
  Click("Canvas/UIWin/BtnNext");
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 5);
  EXPECT_EQ(wallet(), before + coin) << "credited at once, saved later";
  StepSeconds(1.4);
  EXPECT_EQ(ui().txtCash->text, std::to_string(before)) << "the counter waits for the coins";
  const double seconds = SecondsUntilLoadingShown(1.0);
  EXPECT_NEAR(seconds, 0.1, 2.0 / 60.0) << "the first coin to arrive, 1.5 s after the credit, opens the loading panel";
  StepSeconds(1.0);
  ASSERT_EQ(scene(), "Freemode");
  ASSERT_TRUE(levels().itemlevelFree);
  EXPECT_EQ(levels().itemlevelFree->name(), "Level 6") << "the reloaded ride is the next level";
  EXPECT_EQ(ui().txtCash->text, std::to_string(before + coin));
}

TEST_F(RideResultsTest, BonusThenNextCreditsBothButAVideoThatIsNotReadyCreditsNothing) {
  FinishLevel(2);
  ToButtons();
  const int before = wallet();
  const InformationLevel& info = levels().itemlevelFree->informationLevel;
  Click("Canvas/UIWin/BtnX3");
  StepSeconds(0.5);
  EXPECT_EQ(wallet(), before) << "no rewarded video without an ad manager";
  EXPECT_TRUE(Shown(ui().BtnX3));
  ASSERT_FALSE(device().toasts().empty());
  EXPECT_EQ(device().toasts().back().text, "No internet connection!");

  Config::animCoin->GetCoinX3();  // what the earned reward runs
  EXPECT_EQ(wallet(), before + info.CoinBonus);
  StepSeconds(2.0);
  EXPECT_FALSE(Shown(ui().UILoading)) << "the bonus coins fly, and the win panel stays";
  EXPECT_EQ(ui().txtCash->text, std::to_string(before + info.CoinBonus));
  Click("Canvas/UIWin/BtnNext");
  EXPECT_EQ(wallet(), before + info.CoinBonus + info.Coin);
}

TEST_F(RideResultsTest, HomeGarageAndReplayCreditNothing) {
  struct Case {
    const char* button;
    const char* scene;  // what the button leads to ("" : the scene it asks for does not exist yet)
  };
  for (Case c : {Case{"Canvas/UISetting/BtnReplay", "Freemode"}, Case{"Canvas/UIWin/BtnHome", ""},
                 Case{"Canvas/UISetting/BtnGarage", ""}}) {
    SCOPED_TRACE(c.button);
    FinishLevel(0);
    ToButtons();
    const int before = wallet();
    ui().UISetting->SetActive(true);
    Click(c.button);
    StepSeconds(2.0);
    EXPECT_EQ(wallet(), before);
    EXPECT_EQ(GameConfigration::CurrentLevelFree(), 0) << "the current level is unchanged";
    EXPECT_EQ(GameConfigration::LevelClearFree(), 1) << "the next level stays unlocked";
    if (std::string(c.scene) == "Freemode") {
      ASSERT_TRUE(levels().itemlevelFree);
      EXPECT_EQ(levels().itemlevelFree->name(), "Level 1") << "Replay rides the same level again";
      EXPECT_FALSE(finish().Win);
    }
  }
}

TEST_F(RideResultsTest, NextOnTheLastLevelShowsTheToastAndChangesNothing) {
  FinishLevel(7);
  ASSERT_EQ(Manager::instance->MaxlevelFreeMode, 7);
  ToButtons();
  const int before = wallet();
  Click("Canvas/UIWin/BtnNext");
  StepSeconds(3.0);
  ASSERT_FALSE(device().toasts().empty());
  EXPECT_EQ(device().toasts().back().text, "Thank you for playing the game, the next level will come soon!");
  EXPECT_EQ(wallet(), before);
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 7);
  EXPECT_FALSE(Shown(ui().UILoading));
}

TEST_F(RideResultsTest, RatingPanelComesWithTheWinPanelOnRatingLevelsUnlessRated) {
  struct Case {
    int level;
    int rated;
    bool shown;
  };
  for (Case c : {Case{2, 0, true}, Case{2, 1, false}, Case{4, 0, true}}) {
    SCOPED_TRACE(c.level);
    engine::Prefs::SetInt(Constant::RATE5, c.rated);
    FinishLevel(c.level);
    ui().UIRate->SetActive(!c.shown);
    StepSeconds(2.1);
    EXPECT_EQ(Shown(ui().UIRate), c.shown);
  }
}

TEST(CheckRateTest, TrueOnlyForTheRatingLevels) {
  for (int i : {2, 4, 6, 10, 15}) EXPECT_TRUE(UIGameManager::checkRate(i)) << i;
  for (int i : {0, 1, 3, 11, 14, 16, -1, -2}) EXPECT_FALSE(UIGameManager::checkRate(i)) << i;
}

}  // namespace
