// Ad requests with no ad manager alive: the screen's step is never lost and nothing is granted.
#include <gtest/gtest.h>

#include "monetisation/ads_front.h"
#include "support/scene_fixture.h"

namespace {

class AdsFrontTest : public testing_support::SceneFixture {};

TEST_F(AdsFrontTest, InterstitialStepRunsOnceAtOnceAndRewardIsNeverGranted) {
  int steps = 0;
  ads::ShowAdUnit([&] { ++steps; }, "Next");
  EXPECT_EQ(steps, 1);

  int rewards = 0;
  ads::ShowRewardVideo([&] { ++rewards; }, "X3 Coin");
  Step(60);
  EXPECT_EQ(rewards, 0);
  ASSERT_EQ(device().toasts().size(), 1u);
  EXPECT_EQ(device().toasts().back().text, "No internet connection!");
}

}  // namespace
