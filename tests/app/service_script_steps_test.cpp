// The run script's ad and service steps: what is refused, and that an "ad" step asks as a screen would.
#include <gtest/gtest.h>

#include "app/script_runner.h"
#include "monetisation/services_fixture.h"

namespace {

// Each script holds one bad step. ParseScript must return no steps and an error containing the
// given fragment, so the rest of a message can be reworded freely.
TEST(ServiceScriptSteps, MalformedStepsAreRefused) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {R"([{"ad": "video"}])", "interstitial or rewarded"},
      {R"([{"ad": "rewarded", "position": 3}])", "'position' must be a text"},
      {R"([{"network": "maybe"}])", "'network' is on or off"},
      {R"([{"ad_fill": true}])", "'ad_fill' needs a text"},
      {R"([{"scene": "A", "position": "B"}])", "'position' does not go with 'scene'"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a message left by the previous one cannot satisfy the
    // search.
    std::string error;
    EXPECT_TRUE(app::ParseScript(engine::Json::parse(c.script), error).empty()) << c.script;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " -> " << error;
  }
}

class ServiceScriptRunTest : public testing_support::ServicesFixture {};

TEST_F(ServiceScriptRunTest, AdStepsGoThroughTheFrontDoor) {
  Launch();
  std::string error;
  auto steps = app::ParseScript(
      engine::Json::parse(R"([{"ad": "interstitial", "position": "Pause"}, {"ad": "rewarded", "position": "X3 Coin"}])"),
      error);
  // Stops here on a parse error, since the counts below would then fail for the wrong reason.
  ASSERT_TRUE(error.empty()) << error;
  engine().Install(std::make_unique<app::ScriptRunner>(std::move(steps), false), {engine::FramePhase::Input});
  Step(1);
  EXPECT_EQ(ads->Count(std::string("Show ") + kInter), 1u);
  EXPECT_EQ(ads->Count(std::string("Show ") + kReward), 1u);
  // The counts alone would not show that the requests passed through AdsManager; the positions it
  // holds do.
  EXPECT_EQ(AdsManager::forceAdsPosition, "Pause");
  EXPECT_EQ(AdsManager::rewardAdsPosition, "X3 Coin");
}

}  // namespace
