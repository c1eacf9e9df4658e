// The shipped splash scene on the scripted services: when the menu comes, when the open-game ad is asked
// for, and that the player never stays on the splash.
#include <gtest/gtest.h>

#include "monetisation/services_fixture.h"

namespace {

using engine::AdFormat;

// Prepares the launch and leaves each test to step the clock and look at the active scene. Times
// compared in the tests are absolute clock readings, so the steps taken inside StartSplash count
// towards them.
class SplashManagerTest : public testing_support::ServicesFixture {
 protected:
  // Starts the splash as the program does, with the network initialised and every unit ready.
  void StartSplash(std::vector<std::string> build = {"Splash", "Character"}) {
    engine().scenes().SetBuildList(build);
    ASSERT_TRUE(engine().scenes().LoadSceneNow("Splash"));
    Step(1);
    ads->FinishInitialization();
    StepSeconds(1.1);
    ads->Loaded(AdFormat::Interstitial, kInter);
  }
  std::string Scene() { return engine().scenes().activeScene().name; }
  // Seconds since start at which the active scene first became `name` (-1: never within `limit`).
  double TimeUntil(const std::string& name, double limit) {
    // `limit` is a clock reading, not a span from the call. The scene is checked before each
    // single step, so the result is exact to one frame, and a scene that is already active returns
    // at once.
    while (engine().clock().time() < limit) {
      if (Scene() == name) return engine().clock().time();
      Step(1);
    }
    return -1;
  }
  size_t Shows() { return ads->Count(std::string("Show ") + kInter); }
};

TEST_F(SplashManagerTest, FirstLaunchGoesToTheMenuAfterThreeSecondsWithoutAnAd) {
  StartSplash();
  EXPECT_TRUE(device().screenNeverSleeps());
  EXPECT_EQ(engine().clock().targetFrameRate(), 60);
  EXPECT_NEAR(TimeUntil("Character", 5), 3.0, 0.1);
  EXPECT_EQ(engine().prefs().GetInt("Reward session"), 1);
  EXPECT_EQ(Shows(), 0u);
  EXPECT_TRUE(Logged("Session one"));
}

TEST_F(SplashManagerTest, ALaterLaunchAsksForTheOpenGameAdAfterTheConfiguredWait) {
  struct Case {
    const char* what;
    double startapp;
    double timeLoad;
    bool configured;
    double adAt;  // -1: no ad
  };
  // The ad is due at 3 s plus the configured wait: 0 is taken as 6 and gives 9, 4 gives 7, and
  // 3600 is cut to 30 and gives 33.
  const std::vector<Case> cases = {
      {"0 means 6", 1, 0, true, 9.0},
      {"4 s", 1, 4, true, 7.0},
      {"switched off", 0, 4, true, -1},
      {"configuration not received", 1, 0, false, -1},
      {"an hour is cut to 30 s", 1, 3600, true, 33.0},
  };
  for (const auto& c : cases) {
    // A stored session makes this a later launch, which is why the reward session below reads 2
    // instead of 1.
    engine().prefs().SetInt("Session", 1);
    config->server = {{"startapp_enable", c.startapp}, {"time_load_startapp", c.timeLoad}};
    if (!c.configured) config->fetchResult.lastFetchStatus = engine::LastFetchStatus::Failure;
    StartSplash();
    double adAt = -1;
    // Ends at the first ad, the first scene change or 40 s, which lies beyond the latest expected
    // ad at 33 s. Without an ad, the clock therefore still reads the moment the menu came.
    while (engine().clock().time() < 40 && adAt < 0 && Scene() == "Splash") {
      Step(1);
      if (Shows() > 0) adAt = engine().clock().time();
    }
    EXPECT_EQ(engine().prefs().GetInt("Reward session"), 2) << c.what;
    if (c.adAt < 0) {
      EXPECT_EQ(adAt, -1) << c.what;
      EXPECT_NEAR(engine().clock().time(), 3.0, 0.1) << c.what << ": the menu at once";
      EXPECT_EQ(Scene(), "Character") << c.what;
    } else {
      EXPECT_NEAR(adAt, c.adAt, 0.05) << c.what;
      EXPECT_EQ(AdsManager::forceAdsPosition, "Full ads open game") << c.what;
      StepSeconds(2);
      EXPECT_EQ(Scene(), "Splash") << c.what << ": the menu waits for the ad";
      ads->Hidden(AdFormat::Interstitial, kInter);
      StepSeconds(0.2);
      EXPECT_EQ(Scene(), "Character") << c.what;
    }
    // The next case reads absolute times and may need a successful fetch after a failed one, so it
    // has to begin as a new launch.
    Relaunch();
  }
}

TEST_F(SplashManagerTest, AMissingNextSceneFallsBackToTheMenuWithAToast) {
  StartSplash({"Splash", "NoSuchScene", "Character"});
  StepSeconds(3.5);
  EXPECT_EQ(Scene(), "Character");
  ASSERT_FALSE(device().toasts().empty());
  EXPECT_EQ(device().toasts().back().text, "Could not open NoSuchScene");
}

}  // namespace
