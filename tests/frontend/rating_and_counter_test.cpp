// The rating prompt (stars, the store page after 0.2 s of real time, at most once) and the frame-rate
// counter (its bands, frames of no duration).
#include <gtest/gtest.h>

#include "frontend/debug_manager.h"
#include "frontend/rate_game.h"
#include "menu_scene_fixture.h"
#include "platform/time.h"

namespace {

using menu_testing::MenuSceneTest;

class RatingTest : public MenuSceneTest {
 protected:
  // Stores today's login reward as claimed so that the login panel stays closed, then shows the
  // prompt and steps a frame for it to start. The returned reference is valid until the next
  // Restart.
  RateGame& OpenRating() {
    SetNow(2026, 3, 5);
    StoreLogin(1, true, "2026-03-05 08:00:00");
    Open();
    menu().UIRate->SetActive(true);
    Step();
    return *menu().UIRate->GetComponent<RateGame>();
  }
  // Counts the stars whose sprite is the gold one, so it reads what the player sees and not a
  // stored rating.
  int Gold(RateGame& rate) {
    int n = 0;
    for (auto& star : rate.star) n += star->sprite == rate.starGold ? 1 : 0;
    return n;
  }
  static constexpr const char* kStorePage = "market://details?id=com.motostudio.motorbike";
};

TEST_F(RatingTest, FourOrFiveStarsOpenTheStorePageOnceAfterTheWaitAndRetireThePrompt) {
  for (int stars : {4, 5}) {
    SCOPED_TRACE(stars);
    RateGame& rate = OpenRating();
    EXPECT_EQ(Gold(rate), 0);
    Click("Canvas/UIRate/Window/Stars/Star" + std::to_string(stars));
    EXPECT_EQ(Gold(rate), stars);
    // The press sets this key at once, while Rate Game follows after the wait. The two must not be
    // taken for each other.
    EXPECT_EQ(prefs().GetInt("rated", 0), 1);
    StepSeconds(0.15);
    EXPECT_TRUE(device().openedUrls.empty()) << "not before 0.2 s";
    EXPECT_TRUE(Shown(menu().UIRate));
    // Brings the wait to about 0.25 s, past the 0.2 s limit that the step before stayed under.
    StepSeconds(0.1);
    ASSERT_EQ(device().openedUrls.size(), 1u);
    EXPECT_EQ(device().openedUrls[0], kStorePage);
    EXPECT_EQ(prefs().GetInt("Rate Game", 0), 1);
    EXPECT_FALSE(Shown(menu().UIRate));
    // Rate Game is now 1, and that makes OfferRating leave the panel closed.
    RateGame::OfferRating(menu().UIRate.get());
    EXPECT_FALSE(Shown(menu().UIRate)) << "no later moment opens it again";
    Restart();
  }
}

// Three stars close the prompt after the same wait but store no Rate Game key, so a later
// OfferRating may open it again.
TEST_F(RatingTest, FewerStarsOnlyCloseAndThePromptComesBack) {
  RateGame& rate = OpenRating();
  Click("Canvas/UIRate/Window/Stars/Star3");
  StepSeconds(0.3);
  EXPECT_TRUE(device().openedUrls.empty());
  EXPECT_FALSE(prefs().HasKey("Rate Game"));
  EXPECT_FALSE(Shown(menu().UIRate));
  RateGame::OfferRating(menu().UIRate.get());
  EXPECT_TRUE(Shown(menu().UIRate));
  EXPECT_EQ(Gold(rate), 3) << "the stars as they were left";
}

TEST_F(RatingTest, TheWaitIsRealTimeAndRunsWhileTheGameIsPaused) {
  OpenRating();
  // With the time scale at 0 a wait in game time would never end.
  engine::Time::setTimeScale(0.0f);
  Click("Canvas/UIRate/Window/Stars/Star5");
  StepSeconds(0.25);
  EXPECT_EQ(device().openedUrls.size(), 1u);
  EXPECT_FALSE(Shown(menu().UIRate));
}

// 9 counts as five stars and 0 as one. The second press comes 0.1 s after the first, so after
// another 0.15 s the first wait would be over at 0.25 s, yet the panel is still up. The wait that
// counts ends 0.2 s after the last press.
TEST_F(RatingTest, StarCountsOutsideOneToFiveAreClampedAndASecondPressRestartsTheWait) {
  RateGame& rate = OpenRating();
  rate.ButtonStar(9);
  EXPECT_EQ(Gold(rate), 5);
  StepSeconds(0.1);
  rate.ButtonStar(0);
  EXPECT_EQ(Gold(rate), 1);
  StepSeconds(0.15);
  EXPECT_TRUE(Shown(menu().UIRate)) << "the wait started again with the second press";
  StepSeconds(0.1);
  EXPECT_TRUE(device().openedUrls.empty()) << "the last press (one star) is the rating";
  EXPECT_FALSE(Shown(menu().UIRate));

  // Opens the panel again for a double press. Half a second leaves room for both waits, so a first
  // wait that was not replaced would show up as a second opened page.
  menu().UIRate->SetActive(true);
  rate.ButtonStar(5);
  StepSeconds(0.1);
  rate.ButtonStar(5);
  StepSeconds(0.5);
  EXPECT_EQ(device().openedUrls.size(), 1u) << "a double press opens the store page once";
}

// The rows sit on both sides of the lower band edge: 31 is still yellow and 30 is red. 0.030 s is
// 33.3 frames per second and reads as 33.
TEST(FrameRateCounter, BandsByFramesPerSecond) {
  struct Case {
    float seconds;
    int fps;
    engine::Vec4 color;
  } cases[] = {{0.020f, 50, {0, 1, 0, 1}},         {0.030f, 33, {1, 0.92f, 0.016f, 1}},
               {0.040f, 25, {1, 0, 0, 1}},          {1.0f / 41.0f, 41, {0, 1, 0, 1}},
               {1.0f / 31.0f, 31, {1, 0.92f, 0.016f, 1}}, {1.0f / 30.0f, 30, {1, 0, 0, 1}}};
  for (const auto& c : cases) {
    EXPECT_EQ(DebugManager::FramesPerSecond(c.seconds), c.fps) << c.seconds;
    EXPECT_EQ(DebugManager::ColorFor(c.fps), c.color) << c.fps;
  }
  // A frame without a positive duration has no rate, and -1 marks that instead of a division by
  // zero.
  EXPECT_EQ(DebugManager::FramesPerSecond(0.0f), -1);
  EXPECT_EQ(DebugManager::FramesPerSecond(-0.01f), -1);
}

TEST_F(MenuSceneTest, TheCounterShowsTheRealFrameRateAndSkipsFramesOfNoDuration) {
  Open();
  ASSERT_TRUE(DebugManager::instance);
  engine::Text& text = *DebugManager::instance->FPS;
  engine::Time::setTimeScale(0.25f);  // slow motion must not lower the reading
  // The reading comes from the real duration: 1 / 0.02 = 50. Scaled time would be 0.005 s and give
  // 200.
  engine().Frame(0.02f, 10.0);
  EXPECT_EQ(text.text, "FPS : 50");
  EXPECT_EQ(text.color, engine::Vec4(0, 1, 0, 1));
  // A frame of no duration must keep the last reading and not show the -1.
  engine().Frame(0.0f, 10.0);
  EXPECT_EQ(text.text, "FPS : 50");
  engine().Frame(0.04f, 10.04);
  EXPECT_EQ(text.text, "FPS : 25");
  EXPECT_EQ(text.color, engine::Vec4(1, 0, 0, 1));
}

}  // namespace
