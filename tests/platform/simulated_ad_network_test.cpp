// The desktop's simulated network, headless: answers after their latency, fill drawn from the seed, ads
// that close themselves after their watch time, a reward only after all of it, and both switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "support/scene_fixture.h"

namespace {

using engine::AdFormat;

// Each callback becomes one line of text in the order it arrives, so a test can compare a whole
// run or just the last entries. Both kinds of failure carry their code. Revenue goes through
// std::to_string, which prints six decimals, so 0.01 is heard as "0.010000".
struct AdRecorder : engine::AdListener {
  std::vector<std::string> heard;
  void OnSdkInitialized() override { heard.push_back("initialised"); }
  void OnAdLoaded(AdFormat, const std::string& u, const engine::AdInfo&) override { heard.push_back("loaded " + u); }
  void OnAdLoadFailed(AdFormat, const std::string& u, const engine::AdError& e) override {
    heard.push_back("load failed " + u + " " + std::to_string(e.code));
  }
  void OnAdDisplayed(AdFormat, const std::string& u, const engine::AdInfo&) override { heard.push_back("displayed " + u); }
  void OnAdDisplayFailed(AdFormat, const std::string& u, const engine::AdError& e, const engine::AdInfo&) override {
    heard.push_back("display failed " + u + " " + std::to_string(e.code));
  }
  void OnAdHidden(AdFormat, const std::string& u, const engine::AdInfo&) override { heard.push_back("hidden " + u); }
  void OnAdRevenuePaid(AdFormat, const std::string& u, const engine::AdInfo& i) override {
    heard.push_back("revenue " + u + " " + std::to_string(i.revenue));
  }
  void OnAdReceivedReward(AdFormat, const std::string& u, const engine::AdReward&, const engine::AdInfo&) override {
    heard.push_back("reward " + u);
  }
};

class SimulatedAdNetworkTest : public testing_support::SceneFixture {
 protected:
  // Installs a fresh headless network and returns it once it is initialised: the 0.6 s step passes
  // the 0.5 s of initSeconds, so "initialised" is already in the log when a test begins. A fill
  // rate of 1.0 makes a load succeed unless a switch is off; the seed matters for rates in
  // between.
  engine::AdNetwork& Make(double fillRate = 1.0, std::uint32_t seed = 7) {
    engine::AdSettings s;
    s.interstitialAdUnitId = "i";
    s.rewardedAdUnitId = "r";
    s.bannerAdUnitId = "b";
    s.initSeconds = 0.5;
    s.seed = seed;
    for (auto* u : {&s.interstitial, &s.rewarded, &s.banner}) {
      u->loadSeconds = 1.0;
      u->fillRate = fillRate;
      u->failureCodes = {204, 500};
    }
    s.interstitial.watchSeconds = 4.0;
    s.rewarded.watchSeconds = 6.0;
    s.rewarded.revenuePerImpression = 0.01;
    engine().SetAds(engine::MakeSimulatedAdNetwork(s, engine().clock(), engine().posts(), false));
    // Set before Initialize, or the initialisation callback would have nobody to go to.
    engine().ads().SetListener(&listener);
    engine().ads().Initialize();
    StepSeconds(0.6);
    return engine().ads();
  }
  AdRecorder listener;
};

// The steps stand just either side of each limit: 0.9 s and then 1.1 s around the 1 s load, 5.9 s
// and then 6.1 s around the 6 s watch time.
TEST_F(SimulatedAdNetworkTest, ARewardedAdRewardsAfterItsWholeWatchTimeThenClosesItself) {
  auto& ads = Make();
  EXPECT_TRUE(ads.IsInitialized());
  ads.LoadAd(AdFormat::Rewarded, "r");
  StepSeconds(0.9);
  EXPECT_FALSE(ads.IsAdReady(AdFormat::Rewarded, "r"));
  StepSeconds(0.2);
  EXPECT_TRUE(ads.IsAdReady(AdFormat::Rewarded, "r"));
  ads.ShowAd(AdFormat::Rewarded, "r");
  StepSeconds(5.9);
  // The whole log is compared, so this also proves that revenue is paid when the ad is displayed
  // and that no reward comes 0.1 s early.
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"initialised", "loaded r", "displayed r", "revenue r 0.010000"}));
  StepSeconds(0.2);
  EXPECT_EQ(listener.heard.back(), "hidden r");
  // The reward must come directly before the hiding, so a listener already knows the outcome when
  // the ad closes.
  EXPECT_EQ(listener.heard[listener.heard.size() - 2], "reward r");
  EXPECT_FALSE(ads.IsAdReady(AdFormat::Rewarded, "r")) << "shown once";
}

TEST_F(SimulatedAdNetworkTest, FillIsDrawnFromTheSeedSoRunsRepeat) {
  // Plays twenty load and show rounds on a new network and returns what was heard. The waits of
  // 1.1 s and 4.1 s outlast the 1 s load and the 4 s watch, so one round is over before the next
  // begins. A round without fill leaves a failed load and a failed show in the log.
  auto outcomes = [&](std::uint32_t seed) {
    listener.heard.clear();
    auto& ads = Make(0.5, seed);
    for (int i = 0; i < 20; ++i) {
      ads.LoadAd(AdFormat::Interstitial, "i");
      StepSeconds(1.1);
      ads.ShowAd(AdFormat::Interstitial, "i");  // uses the fill, if any, so the next load starts clean
      StepSeconds(4.1);
    }
    return listener.heard;
  };
  auto first = outcomes(3);
  // The engine's clock has moved on since the first run, but the log holds no times, so equal
  // seeds must give equal logs.
  EXPECT_EQ(outcomes(3), first);
  EXPECT_NE(outcomes(4), first);
  size_t filled = static_cast<size_t>(std::count(first.begin(), first.end(), "loaded i"));
  // About 10 of 20 loads should fill at a rate of 0.5; 4 to 16 pass, which rules out a rate that
  // is ignored in either direction.
  EXPECT_GT(filled, 3u);
  EXPECT_LT(filled, 17u);
}

TEST_F(SimulatedAdNetworkTest, TheSwitchesReachEveryFailingBranch) {
  auto& ads = Make();
  ads.SetFillEnabled(false);
  ads.LoadAd(AdFormat::Interstitial, "i");
  StepSeconds(1.1);
  // Either of the two configured codes may be drawn, so the test accepts both.
  EXPECT_TRUE(listener.heard.back() == "load failed i 204" || listener.heard.back() == "load failed i 500");
  ads.ShowAd(AdFormat::Interstitial, "i");
  // The refusal is heard after a frame has run, not relied on inside ShowAd itself.
  Step(1);
  EXPECT_EQ(listener.heard.back(), "display failed i -24") << "not ready";

  ads.SetFillEnabled(true);
  // Loaded while the network is still on, so the show below fails for the lost network and not
  // with the -24 of an ad that is not ready.
  ads.LoadAd(AdFormat::Interstitial, "i");
  StepSeconds(1.1);
  ads.SetNetworkEnabled(false);
  ads.ShowAd(AdFormat::Interstitial, "i");
  Step(1);
  EXPECT_EQ(listener.heard.back(), "display failed i -1009") << "ready, but the network went";
  // Fill is on again here, so -1009 can come only from the network switch.
  ads.LoadAd(AdFormat::Interstitial, "i");
  StepSeconds(1.1);
  EXPECT_EQ(listener.heard.back(), "load failed i -1009");
}

TEST_F(SimulatedAdNetworkTest, NoAnswerReachesAListenerThatLeft) {
  auto& ads = Make();
  ads.LoadAd(AdFormat::Interstitial, "i");
  StepSeconds(1.05);  // answered this frame, delivered at the next drain
  ads.SetListener(nullptr);
  // Counted after the listener has left; the answer still waiting must not add to it during the
  // next second.
  size_t heard = listener.heard.size();
  StepSeconds(1);
  EXPECT_EQ(listener.heard.size(), heard);
}

TEST_F(SimulatedAdNetworkTest, AnAdInTheWindowTakesTheKeysWhileItShows) {
  engine::AdSettings s;
  s.interstitialAdUnitId = "i";
  s.initSeconds = 0.0;
  s.interstitial.loadSeconds = 0.0;
  s.interstitial.watchSeconds = 2.0;
  // The last argument is true here, unlike in Make: the ad is drawn in the window and takes input.
  // Zero initialisation and load times let a few frames replace the long waits.
  engine().SetAds(engine::MakeSimulatedAdNetwork(s, engine().clock(), engine().posts(), true));
  auto& ads = engine().ads();
  ads.SetListener(&listener);
  ads.Initialize();
  Step(2);
  ads.LoadAd(AdFormat::Interstitial, "i");
  Step(2);
  engine().input().SetKey(engine::Key::W, true);
  Step(1);
  // Shows that the key reaches the game before the ad, so the false after ShowAd is the ad's
  // doing.
  EXPECT_TRUE(engine().input().GetKey(engine::Key::W));
  ads.ShowAd(AdFormat::Interstitial, "i");
  Step(1);
  EXPECT_FALSE(engine().input().GetKey(engine::Key::W));
  // One second past the 2 s watch time, when a headless ad would have closed itself.
  StepSeconds(3);
  EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), "hidden i"), 0)
      << "in the window the ad stays until its close button is pressed";
  // Pressed anew, since a key that was merely dropped when the ad opened would pass the earlier
  // check too.
  engine().input().SetKey(engine::Key::W, true);
  Step(1);
  EXPECT_FALSE(engine().input().GetKey(engine::Key::W));
}

TEST(AdSettingsTest, TheShippedSettingsAreReadAndBadOnesNamed) {
  engine::AdSettings s;
  std::string error;
  ASSERT_TRUE(engine::LoadAdSettings(std::string(MOTORBIKE_ASSET_DIR) + "/settings/ads.json", s, error)) << error;
  EXPECT_EQ(s.sdkKey.size(), 86u);
  EXPECT_EQ(s.rewardedAdUnitId.size(), 16u);
  EXPECT_FALSE(engine::LoadAdSettings(std::string(MOTORBIKE_ASSET_DIR) + "/settings/no_such.json", s, error));
  EXPECT_NE(error.find("no_such.json"), std::string::npos);

  const std::string bad = (std::filesystem::temp_directory_path() / "ads_bad_settings.json").string();
  engine::Json doc = engine::Json::parse(std::ifstream(std::string(MOTORBIKE_ASSET_DIR) + "/settings/ads.json"));
  // Each entry pairs the field name the error must contain with an edit that spoils that field
  // alone. The replaced unit id still has 16 characters, so a length check would not catch it; the
  // fill rate lies above 1, and the failure codes are text instead of a list.
  const std::vector<std::pair<std::string, std::function<void(engine::Json&)>>> breaks = {
      {"RewardedAdUnitId", [](engine::Json& d) { d["RewardedAdUnitId"] = "ABCDEF0123456789"; }},
      {"sdk_key", [](engine::Json& d) { d["sdk_key"] = "short"; }},
      {"units.rewarded.fill_rate", [](engine::Json& d) { d["units"]["rewarded"]["fill_rate"] = 1.5; }},
      {"units.banner.failure_codes", [](engine::Json& d) { d["units"]["banner"]["failure_codes"] = "204"; }},
  };
  for (const auto& [field, breakIt] : breaks) {
    // Copied from the good document each time, so faults do not pile up and the error can name
    // only this one.
    engine::Json broken = doc;
    breakIt(broken);
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before it is read back.
    std::ofstream(bad) << broken.dump();
    EXPECT_FALSE(engine::LoadAdSettings(bad, s, error)) << field;
    EXPECT_NE(error.find(field), std::string::npos) << error;
  }
  std::filesystem::remove(bad);
}

}  // namespace
