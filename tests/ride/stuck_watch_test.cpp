// The stuck rule on its own: 3 s on the side or back, 3 s without progress while riding, never in the air.
#include <gtest/gtest.h>

#include "ride/stuck_watch.h"

namespace {

constexpr float kWatchDt = 0.02f;

// Steps until the watch calls the bike stuck; seconds taken, or -1 within max seconds.
template <class State>
float SecondsUntilStuck(StuckWatch& watch, State state, float maxSeconds = 10.0f) {
  for (int i = 1; i * kWatchDt <= maxSeconds + 1e-4f; ++i) {
    auto [upDot, airborne, along, pushing] = state(i * kWatchDt);
    if (watch.Step(kWatchDt, upDot, airborne, along, pushing)) return i * kWatchDt;
  }
  return -1.0f;
}

struct Sample {
  float upDot;
  bool airborne;
  float along;
  bool pushing;
};

TEST(StuckWatch, ThreeSecondsOnTheSideOrBackWhateverTheRiderDoes) {
  for (float upDot : {0.3f, 0.0f, -1.0f}) {
    StuckWatch watch;
    float s = SecondsUntilStuck(watch, [&](float t) { return Sample{upDot, false, t * 2.0f, false}; });
    EXPECT_NEAR(s, StuckWatch::kSeconds, kWatchDt * 2.5f) << upDot << ": moving or not, a bike on its side is down";
  }
  StuckWatch leaning;
  EXPECT_LT(SecondsUntilStuck(leaning, [](float t) { return Sample{0.6f, false, t * 5.0f, true}; }), 0.0f)
      << "a hard lean while riding on is not lying down";
}

TEST(StuckWatch, ThreeSecondsWithoutProgressWhilePushing) {
  StuckWatch wall;
  EXPECT_NEAR(SecondsUntilStuck(wall, [](float) { return Sample{1.0f, false, 12.0f, true}; }), 3.0f, kWatchDt * 2.5f);
  StuckWatch creeping;  // 0.1 m/s: never half a metre in 3 s
  EXPECT_NEAR(SecondsUntilStuck(creeping, [](float t) { return Sample{1.0f, false, 0.1f * t, true}; }), 3.0f, kWatchDt * 2.5f);
  StuckWatch riding;
  EXPECT_LT(SecondsUntilStuck(riding, [](float t) { return Sample{1.0f, false, 4.0f * t, true}; }), 0.0f);
  StuckWatch waiting;
  EXPECT_LT(SecondsUntilStuck(waiting, [](float) { return Sample{1.0f, false, 0.0f, false}; }), 0.0f)
      << "a rider waiting without throttle is not stuck";
  // Progress after 2 s starts the count again.
  StuckWatch unstuck;
  float s = SecondsUntilStuck(unstuck, [](float t) { return Sample{1.0f, false, t < 2.0f ? 0.0f : 5.0f, true}; });
  EXPECT_NEAR(s, 5.0f, kWatchDt * 2.5f);
}

TEST(StuckWatch, TimeInTheAirNeverCountsAndLandingStartsAfresh) {
  StuckWatch flying;  // upside down in a loop, or hanging without progress: in the air it is neither
  EXPECT_LT(SecondsUntilStuck(flying, [](float) { return Sample{-1.0f, true, 0.0f, true}; }), 0.0f);
  // 2 s on the side, a bounce into the air, then on the side again: 3 s from the landing.
  StuckWatch bounced;
  float s = SecondsUntilStuck(bounced, [](float t) { return Sample{0.0f, t >= 2.0f && t < 2.5f, 0.0f, false}; });
  EXPECT_NEAR(s, 2.5f + 3.0f, kWatchDt * 2.5f);
}

}  // namespace
