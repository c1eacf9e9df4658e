// The interstitial side of the ad manager against the scripted network: the decision of each request with
// its log lines and analytics, the interval gate, the load back-off, and the pending step that is never lost.
#include <gtest/gtest.h>

#include "monetisation/ads_front.h"
#include "monetisation/services_fixture.h"

namespace {

using engine::AdFormat;

// Each test plays the network by hand: a request goes in through the ads functions, and the close,
// failure or reward arrives only when the test calls it. Counters and logs run on through a
// launch, so checks compare against a value taken just before the request.
class AdsInterstitialTest : public testing_support::ServicesFixture {};

TEST_F(AdsInterstitialTest, EachRequestIsDecidedByTheSwitchTheGateAndReadiness) {
  struct Case {
    const char* what;
    int fullads;
    bool gateOpen;
    bool ignoreInterval;
    bool ready;
    bool shows;
    std::vector<std::string> log;
  };
  // Each refused row has a single cause, so its log line must name that cause. Only 0 switches
  // full ads off; -1 counts as on, unlike the banner switch, where -1 is off.
  const std::vector<Case> cases = {
      {"switched off", 0, true, false, true, false, {"fullads_enable_0"}},
      {"-1 is on", -1, true, false, true, true, {"ad ready, show ad"}},
      {"gate closed", 1, false, false, true, false, {"miss time"}},
      {"gate closed, interval ignored", 1, false, true, true, true, {"ad ready, show ad"}},
      {"not ready", 1, true, false, false, false, {"ad not ready"}},
  };
  for (const auto& c : cases) {
    Launch();
    // Set after Launch, because the launch itself fills these fields from the stored and fetched
    // values and would overwrite an earlier assignment.
    RemoteConfigControl::instance->fullads_enable = c.fullads;
    manager().doneAdsInterval = c.gateOpen;
    if (!c.ready) ads->ready.clear();
    // Taken after the launch has written its own lines, since the comparison below is exact and
    // allows no line besides the decision.
    size_t logFrom = device().logLines.size();
    size_t shows = ads->Count(std::string("Show ") + kInter);
    int steps = 0;
    ads::ShowAdUnit([&] { ++steps; }, "Pause", c.ignoreInterval);
    EXPECT_EQ(LogSince(logFrom), c.log) << c.what;
    EXPECT_EQ(ads->Count(std::string("Show ") + kInter) - shows, c.shows ? 1u : 0u) << c.what;
    EXPECT_EQ(steps, c.shows ? 0 : 1) << c.what << ": the step runs at once unless an ad shows";
    EXPECT_EQ(AdsManager::forceAdsPosition, "Pause") << c.what;
    if (c.shows) {
      ads->Hidden(AdFormat::Interstitial, kInter);
      EXPECT_EQ(steps, 1) << c.what << ": the step runs when the ad closes";
    }
    Relaunch();
  }
}

TEST_F(AdsInterstitialTest, NotReadySendsReachabilityThenTheRecordThenTheEventAndLeavesTheGate) {
  for (bool online : {true, false}) {
    Launch();
    device().networkReachable = online;
    ads->ready.clear();
    analytics->events.clear();
    // Counts every recorded network call, not just loads of this unit, so an equal size later
    // means the refused request did not touch the network at all.
    size_t loads = ads->calls.size();
    ads::ShowAdUnit([] {}, "Next");
    ASSERT_EQ(analytics->events.size(), 3u);
    EXPECT_EQ(analytics->events[0].name,
              online ? "InterstitialNotReady_InternetReady" : "InterstitialNotReady_InternetNotReady");
    EXPECT_EQ(analytics->events[1].name, "ad_status");
    EXPECT_EQ(std::get<std::string>(*analytics->events[1].Find("status_internet")), online ? "_yes" : "_no");
    EXPECT_EQ(analytics->events[2].name, "InterstitialNotReady");
    // A refused request does not start a new interval; otherwise a player without a ready ad would
    // also be held back by the gate on the next request.
    EXPECT_TRUE(manager().doneAdsInterval);
    EXPECT_EQ(ads->calls.size(), loads) << "no load is started";
    Relaunch();
  }
}

TEST_F(AdsInterstitialTest, TheGateOpensOnlyAnIntervalAfterTheLatestRestart) {
  Launch();
  // With the close at 0 s and the reward at 15 s, the gate must still be shut at 21 s and be open
  // at 35.2 s, because the reward's wait ends at 35 s.
  RemoteConfigControl::instance->ads_interval = 20;
  int steps = 0;
  ads::ShowAdUnit([&] { ++steps; }, "Next");
  ads->Hidden(AdFormat::Interstitial, kInter);
  EXPECT_FALSE(manager().doneAdsInterval);
  StepSeconds(15);
  ads->Rewarded(kReward);  // restarts the wait 15 s after the close
  StepSeconds(6);          // the close's wait would have ended 1 s ago
  EXPECT_FALSE(manager().doneAdsInterval) << "an earlier wait must not open the gate early";
  // The unit is made ready again so that the refusal can come only from the gate and not from a
  // missing ad.
  ads->ready.push_back(kInter);
  ads::ShowAdUnit([&] { ++steps; }, "Next");
  EXPECT_TRUE(Logged("miss time"));
  StepSeconds(14.2);
  EXPECT_TRUE(manager().doneAdsInterval) << "20 s after the reward";
}

TEST_F(AdsInterstitialTest, TheGateWaitsInRealTimeWhileTheGameIsPaused) {
  Launch();
  RemoteConfigControl::instance->ads_interval = 5;
  ads::ShowAdUnit([] {}, "Pause");
  ads->Hidden(AdFormat::Interstitial, kInter);
  // Stops scaled time after the close has started the wait. A wait measured in game time would
  // never end here, and the gate would stay shut for the whole pause.
  engine().clock().setTimeScale(0.0f);
  StepSeconds(5.2);
  EXPECT_TRUE(manager().doneAdsInterval);
}

TEST_F(AdsInterstitialTest, LoadFailuresBackOffTwoToTheAttemptUpToSixtyFourSeconds) {
  // Attempt 5 gives 2^5 = 32 and attempt 6 gives 64; from attempt 7 on the cap holds. Powers of
  // two are exact in float, so plain equality works.
  const float expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(AdsManager::BackoffSeconds(n), expected[n - 1]) << n;

  Launch();
  ads->ready.clear();  // a unit that reports ready is not loaded again
  std::string load = std::string("Load ") + kInter;
  // The scripted network does not answer the retried load by itself, so each round reports one
  // failure and waits for one reload. For n = 3 there is no load at 7.9 s and exactly one at 8.1
  // s.
  for (int n = 1; n <= 7; ++n) {
    size_t before = ads->Count(load);
    ads->LoadFailed(AdFormat::Interstitial, kInter);
    EXPECT_EQ(manager().interstitialRetryAttempt, n);
    StepSeconds(expected[n - 1] - 0.1);
    EXPECT_EQ(ads->Count(load), before) << "too early after failure " << n;
    StepSeconds(0.2);
    EXPECT_EQ(ads->Count(load), before + 1) << "after failure " << n;
  }
  // A successful load clears the counter, so a later failure starts again at the 2 s wait.
  ads->Loaded(AdFormat::Interstitial, kInter);
  EXPECT_EQ(manager().interstitialRetryAttempt, 0);
}

TEST_F(AdsInterstitialTest, LoadingBeforeTheSdkIsInitialisedRetriesOnTheSameCounter) {
  // Leaves the network uninitialised. The direct load counts as failed attempt 1, its retry after
  // 2 s fails the same way as attempt 2, and neither reaches the network as a load call.
  Launch(false);
  manager().LoadInterstitial();
  EXPECT_EQ(manager().interstitialRetryAttempt, 1);
  StepSeconds(2.1);
  EXPECT_EQ(manager().interstitialRetryAttempt, 2) << "retried after 2 s, still not initialised";
  EXPECT_EQ(ads->Count(std::string("Load ") + kInter), 0u);
}

TEST_F(AdsInterstitialTest, ClosingRunsTheStepOnceReloadsAndReportsTheClose) {
  Launch();
  int steps = 0;
  ads::ShowAdUnit([&] { ++steps; }, "Close popup");
  analytics->events.clear();
  size_t loads = ads->Count(std::string("Load ") + kInter);
  // The events were cleared after the show, so the first three entries below belong to this close:
  // the plain event, the one carrying the position, then the status record.
  ads->Hidden(AdFormat::Interstitial, kInter);
  ads->Hidden(AdFormat::Interstitial, kInter);  // a repeated close
  EXPECT_EQ(steps, 1);
  StepSeconds(1.1);
  EXPECT_GE(ads->Count(std::string("Load ") + kInter), loads + 1);
  auto names = Events();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "InterstitialAdClosedEvent");
  EXPECT_EQ(names[1], "InterstitialAdClosedEvent_Close popup");
  EXPECT_EQ(names[2], "ad_status");
  EXPECT_EQ(analytics->events[2].parameters.size(), 3u) << "a success has no internet field";
  EXPECT_EQ(engine().prefs().GetInt("CPA count full ads"), 2);
}

TEST_F(AdsInterstitialTest, AStepIsNeverLostWhenTheCloseNeverComes) {
  // After the watchdog's real time, and after a resume from the background.
  for (bool byResume : {false, true}) {
    Launch();
    // The watchdog branch steps 5 + 25.1 = 30.1 s, just past this limit. The resume branch gets
    // there after little more than 6 s, so there the watchdog cannot be what ran the step.
    manager().adWatchdogSeconds = 30.0f;
    int steps = 0;
    ads::ShowAdUnit([&] { ++steps; }, "Home");
    ads->Displayed(AdFormat::Interstitial, kInter);
    StepSeconds(5);
    if (byResume) {
      engine().SetApplicationPaused(true);
      engine().SetApplicationPaused(false);
      StepSeconds(1.1);
    } else {
      StepSeconds(25.1);
    }
    EXPECT_EQ(steps, 1) << (byResume ? "resume" : "watchdog");
    // The slot is emptied when the step runs, which is what makes the late close below harmless.
    EXPECT_FALSE(AdsManager::actionFullAds);
    ads->Hidden(AdFormat::Interstitial, kInter);  // a close arriving late grants no second step
    EXPECT_EQ(steps, 1);
    Relaunch();
  }
}

TEST_F(AdsInterstitialTest, DisplayFailureRunsThePendingStepAndRestartsTheGate) {
  Launch();
  int steps = 0;
  ads::ShowAdUnit([&] { ++steps; }, "Replay");
  analytics->events.clear();
  // A failed display ends the request just as a close does: the pending step runs once, the slot's
  // position goes into the record, and the interval starts over even though no ad was seen.
  ads->DisplayFailed(AdFormat::Interstitial, kInter);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(manager().doneAdsInterval);
  auto names = Events();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "InterstitialAdShowFailedEvent");
  EXPECT_EQ(std::get<std::string>(*analytics->events[1].Find("status_Ad_position")), "Replay");
}

TEST_F(AdsInterstitialTest, StartAdsNeverTakesTheSlotOfAPendingStep) {
  Launch();
  int first = 0, second = 0;
  ads::ShowAdUnit([&] { ++first; }, "Next");
  // Both kinds of ad share one slot for the pending step. With the first ad still open, this
  // request gives up its ad and runs its own step, because storing it would drop the first one.
  manager().ShowAdUnit_StartAds([&] { ++second; }, "Full ads open game");
  EXPECT_EQ(second, 1) << "runs at once";
  EXPECT_EQ(ads->Count(std::string("Show ") + kStart), 0u);
  ads->Hidden(AdFormat::Interstitial, kInter);
  EXPECT_EQ(first, 1) << "the pending step is still the one that runs on close";
}

TEST_F(AdsInterstitialTest, BannerFollowsItsSwitch) {
  Launch();
  StepSeconds(2.1);
  EXPECT_EQ(ads->Count(std::string("CreateBanner ") + kBanner), 1u);
  ads::ShowBanner();
  EXPECT_EQ(ads->Count(std::string("ShowBanner ") + kBanner), 1u);
  // Any show request after this must stop before the network, so the ShowBanner count stays at 1,
  // while hiding still goes through and can remove a banner shown earlier.
  RemoteConfigControl::instance->banner_enable = -1;
  ads::ShowBanner();
  ads::HideBanner();
  EXPECT_EQ(ads->Count(std::string("ShowBanner ") + kBanner), 1u) << "-1 is off";
  EXPECT_EQ(ads->Count(std::string("HideBanner ") + kBanner), 1u) << "hiding is unconditional";

  Relaunch();
  // The scene is built by hand to start with the banner off. The manager must read the switch when
  // it would create the banner, so none is created once the network is ready.
  Load(R"({"objects":[{"name":"RemoteConfigControl","components":[{"type":"RemoteConfigControl","banner_enable":0}]},
    {"name":"AdsManager","components":[{"type":"AdsManager"}]}]})");
  config->dependencyStatus = engine::DependencyStatus::UnavailableOther;  // keep the scene's value
  Step(1);
  ads->FinishInitialization();
  StepSeconds(2.1);
  EXPECT_EQ(ads->Count(std::string("CreateBanner ") + kBanner), 0u);
  EXPECT_TRUE(Logged("hide banner"));
}

}  // namespace
