// Funnel milestones over simulated launches on the same stored data, and the milestone counts of
// interstitials closed and rewards granted.
#include <gtest/gtest.h>

#include "monetisation/services_fixture.h"
#include "monetisation/tracking_event.h"

namespace {

// Runs the TrackingEvent component through whole launches and direct count calls, checking both
// the events sent and the counts left in the stored preferences. RunLaunch restarts the engine
// with the preferences carried over and a new analytics client, so Events() holds that run's
// events alone while "Session" keeps growing. Tests that stay within one launch write the
// preferences or dependency status first, then call Launch, then the counters. The ad network is
// never initialised, since the counters are called directly.
class TrackingEventTest : public testing_support::ServicesFixture {
 protected:
  // One launch kept open for `seconds`; the funnel events it sent.
  std::vector<std::string> RunLaunch(double seconds) {
    // Relaunch replaces the engine and the scripted clients, so it must come before Launch;
    // references taken from the earlier run are no longer of use afterwards.
    Relaunch();
    Launch(false);
    StepSeconds(seconds);
    std::vector<std::string> funnel;
    for (const auto& n : Events())
      if (n.rfind("fs_", 0) == 0) funnel.push_back(n);
    return funnel;
  }
};

TEST_F(TrackingEventTest, LaunchesAreCountedOverTheInstallsLife) {
  struct Launch {
    double seconds;
    int session;  // "Session" afterwards; 0: absent
    std::vector<std::string> sent;
  };
  const std::vector<Launch> launches = {
      {5, 0, {}},  // closed before 10 s: not counted
      {11, 1, {"fs_total_session_1"}},
      {11, 2, {"fs_total_session_2"}},
      {11, 3, {"fs_force_ad_success_3"}},
      {11, 4, {"fs_total_session_4"}},
      {11, 5, {"fs_force_ad_success_5"}},
      {11, 6, {}},
      {11, 7, {"fs_total_session_7"}},
      {11, 8, {}},
      {11, 9, {}},
  };
  for (size_t i = 0; i < launches.size(); ++i) {
    // RunLaunch has to come before the "Session" check, because engine() then refers to the run
    // just made. Counted launches 3 and 5 send a force_ad_success name, and 6, 8 and 9 count
    // without sending.
    EXPECT_EQ(RunLaunch(launches[i].seconds), launches[i].sent) << "launch " << i + 1;
    EXPECT_EQ(engine().prefs().GetInt("Session", 0), launches[i].session) << "launch " << i + 1;
  }
}

TEST_F(TrackingEventTest, ALaterLaunchStoresItsNumberAtOnceAndSendsTenSecondsLater) {
  // A stored count of 1 makes this a later launch, whose number 2 is stored at once; a first
  // launch is counted only after it has stayed open, as the 5 second case above shows.
  engine().prefs().SetInt("Session", 1);
  Launch(false);
  EXPECT_EQ(engine().prefs().GetInt("Session"), 2);
  EXPECT_EQ(TrackingEvent::instance->coutSession, 2);
  StepSeconds(9.9);
  EXPECT_EQ(CountEvent("fs_total_session_2"), 0u);
  // 9.9 + 0.2 passes the 10 second mark, with a margin of about 0.1 s on either side for frame
  // steps.
  StepSeconds(0.2);
  EXPECT_EQ(CountEvent("fs_total_session_2"), 1u);
}

TEST_F(TrackingEventTest, OnlyTheRegisteredCopyCountsALaunch) {
  engine().prefs().SetInt("Session", 1);
  Load(testing_support::kServicesScene, "Splash");
  // Both copies exist before the single Step, so if each counted, "Session" would end at 3 instead
  // of 2.
  Load(R"({"objects":[{"name":"Second","components":[{"type":"TrackingEvent"}]}]})", "Other");
  Step(1);
  EXPECT_EQ(engine().prefs().GetInt("Session"), 2);
}

TEST_F(TrackingEventTest, AdMilestonesFollowTheLifetimeCounts) {
  Launch(false);
  analytics->events.clear();
  std::vector<std::string> full, reward;
  for (int i = 1; i <= 14; ++i) {
    // Cleared before each call so that front() is this call's event; an empty entry in the list
    // means the call sent nothing.
    analytics->events.clear();
    TrackingEvent::instance->CountFullAds();
    full.push_back(Events().empty() ? "" : Events().front());
  }
  for (int i = 1; i <= 9; ++i) {
    analytics->events.clear();
    TrackingEvent::instance->CountRewad();
    reward.push_back(Events().empty() ? "" : Events().front());
  }
  EXPECT_EQ(full, (std::vector<std::string>{"", "", "fs_force_ad_success_3", "", "fs_force_ad_success_5", "",
                                             "fs_force_ad_success_7", "", "", "fs_force_ad_success_10", "",
                                             "fs_force_ad_success_12", "", ""}));
  EXPECT_EQ(reward, (std::vector<std::string>{"fs_reward_ad_success_1", "", "fs_reward_ad_success_3", "",
                                               "fs_reward_ad_success_5", "", "fs_reward_ad_success_7", "", ""}));
  // The stored count runs on past the last milestone at 12.
  EXPECT_EQ(engine().prefs().GetInt("CPA count full ads"), 14);
}

TEST_F(TrackingEventTest, LevelWinsOfEitherModeSendTheFreeName) {
  Launch(false);
  // Levels 4 and 11 are no milestones and send nothing, so five calls give three events.
  for (int level : {4, 5, 10, 11, 30}) TrackingEvent::instance->CountLevelStunt(level);
  TrackingEvent::instance->CountLevelFree(15);
  EXPECT_EQ(Events(), (std::vector<std::string>{"fs_level_win_5_Free", "fs_level_win_10_Free", "fs_level_win_30_Free",
                                                 "fs_level_win_15_Free"}));
}

TEST_F(TrackingEventTest, CountsMoveOnWhileAnalyticsIsNotReady) {
  // Set on the configuration client, not the analytics one, and before Launch. The third
  // CountFullAds would otherwise send fs_force_ad_success_3; here the count still reaches 3, so
  // that milestone passes unsent.
  config->dependencyStatus = engine::DependencyStatus::UnavailableOther;
  Launch(false);
  for (int i = 0; i < 3; ++i) TrackingEvent::instance->CountFullAds();
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(engine().prefs().GetInt("CPA count full ads"), 3);
}

}  // namespace
