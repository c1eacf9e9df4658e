// The rewarded unit and the revenue rule: the delayed reward in real time, a reward granted once, the
// not-ready branch, and the revenue total against its threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monetisation/ads_front.h"
#include "monetisation/services_fixture.h"

namespace {

using engine::AdFormat;

// A reward request stores its action in a slot, and only the network's reward callback releases
// it, after a short delay. Tests that expect no grant therefore step well past that delay before
// they check.
class AdsRewardedTest : public testing_support::ServicesFixture {};

TEST_F(AdsRewardedTest, TheRewardComesAFifthOfASecondAndMoreOfRealTimeLaterEvenWithTheGamePaused) {
  Launch();
  int granted = 0;
  ads::ShowRewardVideo([&] { ++granted; }, "X3 Coin");
  ads->Displayed(AdFormat::Rewarded, kReward);
  // Game time stands still before the reward arrives, so only a wait in real time can end. The
  // checks place it between 0.25 s and 0.35 s after the callback.
  engine().clock().setTimeScale(0.0f);
  ads->Rewarded(kReward);
  StepSeconds(0.25);
  EXPECT_EQ(granted, 0);
  StepSeconds(0.1);
  EXPECT_EQ(granted, 1);
  ads->Rewarded(kReward);  // the network repeats itself
  StepSeconds(1);
  EXPECT_EQ(granted, 1) << "the action left its slot with the first reward";
  EXPECT_EQ(engine().prefs().GetInt("CPA count Reward ads"), 2);
}

TEST_F(AdsRewardedTest, ClosingEarlyOrFailingToDisplayGrantsNothing) {
  Launch();
  int granted = 0;
  ads::ShowRewardVideo([&] { ++granted; }, "OnclickGetCoin");
  ads->DisplayFailed(AdFormat::Rewarded, kReward);
  // A close says nothing about a reward, so neither this nor the failed display may run the
  // action.
  ads->Hidden(AdFormat::Rewarded, kReward);
  StepSeconds(2);
  EXPECT_EQ(granted, 0);
  EXPECT_GE(ads->Count(std::string("Load ") + kReward), 2u) << "each of them reloads after 1 s";
}

TEST_F(AdsRewardedTest, ALaterRequestReplacesAnUngrantedOne) {
  Launch();
  int first = 0, second = 0;
  ads::ShowRewardVideo([&] { ++first; }, "OnclickGetCoin");
  ads->Hidden(AdFormat::Rewarded, kReward);
  // Makes the unit ready again so that the second request reaches the show instead of the
  // not-ready branch. The first action is still in the slot at this point, because closing did not
  // remove it.
  ads->ready.push_back(kReward);
  ads::ShowRewardVideo([&] { ++second; }, "UnlockByVideo");
  ads->Rewarded(kReward);
  StepSeconds(0.5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The event takes its suffix from the position of the latest request, which changes together
  // with the action.
  EXPECT_EQ(CountEvent("RewardedVideoAdRewardedEvent_UnlockByVideo"), 1u);
}

TEST_F(AdsRewardedTest, NotReadyShowsTheToastEvenOnlineAndGrantsNothing) {
  Launch();
  ads->ready.clear();
  analytics->events.clear();
  int granted = 0;
  ads::ShowRewardVideo([&] { ++granted; }, "RW_Get X3 Money");
  // Longer than the reward delay, so a grant wrongly scheduled by the refused request would show
  // up here.
  StepSeconds(1);
  EXPECT_EQ(granted, 0);
  ASSERT_FALSE(device().toasts().empty());
  EXPECT_EQ(device().toasts().back().text, "No internet connection!");
  auto names = Events();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "RewardedVideoAdNotReady_InternetReady");
  EXPECT_EQ(names[1], "ad_status");
  EXPECT_EQ(std::get<std::string>(*analytics->events[1].Find("action_name")), "_ads_reward");
  EXPECT_EQ(names[2], "RewardedVideoAdNotReady");
}

TEST_F(AdsRewardedTest, ALoadFailureBeforeAnyRequestHasNoPosition) {
  Launch();
  analytics->events.clear();
  ads->LoadFailed(AdFormat::Rewarded, kReward);
  ASSERT_EQ(Events().size(), 2u);
  const auto& record = analytics->events[1];
  EXPECT_EQ(record.name, "ad_status");
  // The position is left out of the record rather than sent empty, which leaves three fields.
  EXPECT_EQ(record.Find("status_Ad_position"), nullptr);
  EXPECT_EQ(record.parameters.size(), 3u);
}

TEST_F(AdsRewardedTest, RevenueIsBookedUntilItReachesTheThreshold) {
  struct Case {
    const char* what;
    float threshold;
    std::vector<double> impressions;
    std::vector<double> reported;  // the "value" of each threshold event
    float stored;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // In the first row 0.004 + 0.004 = 0.008 stays below 0.01 and is stored; 0.003 more makes 0.011,
  // which is reported whole and empties the store. With threshold 0 each amount reaches it alone.
  // In the last row only the two 0.004 amounts count: one NaN in the sum would make every later
  // total NaN.
  const std::vector<Case> cases = {
      {"three small impressions", 0.01f, {0.004, 0.004, 0.003}, {0.011}, 0.0f},
      {"below", 0.01f, {0.004, 0.004}, {}, 0.008f},
      {"threshold 0 reports each", 0.0f, {0.002, 0.005}, {0.002, 0.005}, 0.0f},
      {"unusable amounts are ignored", 0.01f, {0.004, nan, -0.5, inf, 0.004}, {}, 0.008f},
  };
  for (const auto& c : cases) {
    Launch();
    RemoteConfigControl::instance->taichi_threshold = c.threshold;
    analytics->events.clear();
    for (double r : c.impressions) ads->RevenuePaid(AdFormat::Banner, kBanner, r);
    std::vector<double> reported;
    for (const auto& e : analytics->events) {
      if (e.name != "ad_revenue_with_threshold") continue;
      ASSERT_EQ(e.parameters.size(), 2u);
      EXPECT_EQ(e.parameters[0].first, "currency");
      EXPECT_EQ(std::get<std::string>(e.parameters[0].second), "usd");
      EXPECT_EQ(e.parameters[1].first, "value");
      reported.push_back(std::get<double>(e.parameters[1].second));
    }
    ASSERT_EQ(reported.size(), c.reported.size()) << c.what;
    for (size_t i = 0; i < reported.size(); ++i) EXPECT_NEAR(reported[i], c.reported[i], 1e-6) << c.what;
    // The fallback of -1 differs from every expected total, so a value that was never stored fails
    // the check.
    float stored = engine().prefs().GetFloat("TaichiTroasCache", -1.0f);
    EXPECT_NEAR(stored, c.stored, 1e-6) << c.what;
    EXPECT_TRUE(std::isfinite(stored)) << c.what;
    Relaunch();
    // Preferences survive a relaunch. Without this, the 0.008 left by the "below" row would be
    // added to the next row, whose first report would be 0.010 instead of 0.002.
    engine().prefs().DeleteKey("TaichiTroasCache");
  }
}

TEST_F(AdsRewardedTest, RevenueIsReportedEvenBeforeAnalyticsIsReady) {
  analytics->dependencyStatus = engine::DependencyStatus::UnavailableOther;
  config->dependencyStatus = engine::DependencyStatus::UnavailableOther;
  Launch();
  // One impression large enough to pass the threshold by itself. The exact list below also shows
  // that the launch sent no other event while analytics was unavailable.
  ads->RevenuePaid(AdFormat::Interstitial, kInter, 0.02);
  EXPECT_EQ(Events(), std::vector<std::string>{"ad_revenue_with_threshold"});
}

}  // namespace
