// Tweens on the game clock: delay, easing, update and end callbacks, integers, and targets that go away.
#include <gtest/gtest.h>

#include "platform/tween.h"
#include "support/scene_fixture.h"

namespace {

class TweenTest : public testing_support::SceneFixture {};

// Move starts after 0.25 s and lasts 0.5 s. At 0.2 s nothing has moved; at 0.5 s half the move's
// time is gone, where OutQuad gives 1 - 0.5 * 0.5 = 0.75, so x is near 7.5; at 1.0 s it is over.
TEST_F(TweenTest, MoveWaitsForItsDelayThenArrivesExactlyAndCallsBack) {
  auto& coin = world().CreateObject("Coin");
  int completions = 0;
  std::vector<float> progress;
  engine::Tweens::Move(coin, engine::Vec3(10, 0, 0), 0.5f)
      .setDelay(0.25f)
      .setEase(engine::Ease::OutQuad)
      .setOnUpdate([&](float p) { progress.push_back(p); })
      .setOnComplete([&] { ++completions; });
  StepSeconds(0.2);
  EXPECT_EQ(coin.transform().position(), engine::Vec3(0)) << "still in its delay";
  StepSeconds(0.3);
  float halfway = coin.transform().position().x;
  EXPECT_GT(halfway, 5.0f) << "ease-out is past the middle at half time";
  EXPECT_LT(halfway, 10.0f);
  StepSeconds(0.5);
  // Compared exactly, so the last frame must set the end value itself and not a rounded step
  // towards it.
  EXPECT_EQ(coin.transform().position(), engine::Vec3(10, 0, 0));
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(engine().tweens().activeCount(), 0u);
}

// The tolerance of 5 in 250 allows about 0.02 s of frame rounding. Frames still run during the 2 s
// at time scale zero, and the later 0.6 s brings the game clock to 1.1 s, past the end.
TEST_F(TweenTest, IntegerTweenLandsOnItsEndValueAndStopsWithTimeScaleZero) {
  int shown = 0;
  auto& counter = world().CreateObject("Counter");
  engine::Tweens::ValueInt(counter, 0, 250, 1.0f, [&](int v) { shown = v; });
  StepSeconds(0.5);
  EXPECT_NEAR(shown, 125, 5);
  engine::Time::setTimeScale(0.0f);
  StepSeconds(2.0);
  EXPECT_NEAR(shown, 125, 5) << "game-clock tweens stand still while the game is paused";
  engine::Time::setTimeScale(1.0f);
  StepSeconds(0.6);
  EXPECT_EQ(shown, 250);
}

// With a duration of zero the first frame is also the last, so value, update and completion
// callbacks would all fall in it. A cancel must stop the ones still to come: from the value
// callback neither update nor completion runs, from the update callback only completion is held
// back.
TEST_F(TweenTest, TweenCancelledFromItsOwnCallbackStopsThere) {
  // Cancelled from its value callback or its update callback, on the frame it would have ended.
  for (bool fromValue : {true, false}) {
    Restart();
    // Captured by reference and filled in once the tween exists, before the first frame runs the
    // callbacks that use it.
    engine::TweenId id = 0;
    int values = 0, updates = 0, completions = 0;
    auto& owner = world().CreateObject("Owner");
    auto& tween = engine::Tweens::Value(owner, 0.0f, 1.0f, 0.0f, [&](float) {
      ++values;
      if (fromValue) engine::Tweens::Cancel(id);
    });
    tween.setOnUpdate([&](float) {
      ++updates;
      if (!fromValue) engine::Tweens::Cancel(id);
    });
    tween.setOnComplete([&] { ++completions; });
    id = tween.id();
    Step(3);
    EXPECT_EQ(values, 1);
    EXPECT_EQ(updates, fromValue ? 0 : 1) << (fromValue ? "cancelled from its value callback" : "from its update");
    EXPECT_EQ(completions, 0) << (fromValue ? "cancelled from its value callback" : "from its update");
  }
}

TEST_F(TweenTest, TweenOfADestroyedObjectStopsQuietly) {
  auto& object = world().CreateObject("Gone");
  bool completed = false;
  engine::Tweens::Move(object, engine::Vec3(0, 5, 0), 1.0f).setOnComplete([&] { completed = true; });
  StepSeconds(0.2);
  EXPECT_TRUE(engine().tweens().IsTweening(object));
  engine::Destroy(&object);
  // Runs to 1.7 s, well past the 1 s end; the empty count below shows the tween was dropped and
  // not just silenced.
  StepSeconds(1.5);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine().tweens().activeCount(), 0u);
}

// A coin counter's tween calls into its component: it must stop with the component, with its object, and with
// its scene, also when they go earlier in the same frame.
class CoinCounter : public engine::Component {
 public:
  int shown = 0;
};

// The integer tween belongs to the component and the float tween to its object. Destroying the
// component ends the first only, while destroying the object or unloading its scene ends both.
TEST_F(TweenTest, ValueTweensStopWithTheirOwner) {
  enum class Gone { Component, Object, Scene };
  for (Gone how : {Gone::Component, Gone::Object, Gone::Scene}) {
    Restart();
    int scene = world().CreateScene("Ride", -1);
    world().SetActiveScene(scene);
    auto& object = world().CreateObject("Counter", scene);
    auto& counter = object.AddComponent<CoinCounter>();
    int counts = 0, floats = 0;
    // Writes through a reference to the component, so a call after its destruction would touch a
    // dead object.
    engine::Tweens::ValueInt(counter, 0, 100, 1.0f, [&counts, &counter](int v) {
      ++counts;
      counter.shown = v;
    });
    engine::Tweens::Value(object, 0.0f, 1.0f, 1.0f, [&floats](float) { ++floats; });
    StepSeconds(0.5);
    // Without a count so far, standing still afterwards would prove nothing.
    ASSERT_GT(counts, 0);
    int countsBefore = counts, floatsBefore = floats;
    if (how == Gone::Component) {
      engine::Destroy(&counter);
    } else if (how == Gone::Object) {
      engine::Destroy(&object);
    } else {
      world().UnloadScene(scene);
    }
    StepSeconds(1.0);  // the frame of the destruction and after: nothing more reaches the counter
    EXPECT_EQ(counts, countsBefore) << static_cast<int>(how);
    if (how == Gone::Component) {
      EXPECT_GT(floats, floatsBefore) << "the object's own tween runs on to its end";
    } else {
      EXPECT_EQ(floats, floatsBefore) << static_cast<int>(how);
    }
    // Zero in the component case too: the object's tween lasts 1 s and 1.5 s have passed.
    EXPECT_EQ(engine().tweens().activeCount(), 0u) << static_cast<int>(how);
  }
}

TEST(DeviceTest, CalendarArithmeticAndToastLifetime) {
  EXPECT_EQ((engine::LocalDateTime{1970, 1, 1}).daysSinceEpoch(), 0);
  // Two days, because 29 February 2024 lies between them.
  EXPECT_EQ((engine::LocalDateTime{2024, 3, 1}).daysSinceEpoch() - (engine::LocalDateTime{2024, 2, 28}).daysSinceEpoch(), 2);
  // Days of the year count from 1, so the last day gives the length of the year.
  EXPECT_EQ((engine::LocalDateTime{2026, 12, 31}).dayOfYear(), 365);
  EXPECT_EQ((engine::LocalDateTime{2024, 12, 31}).dayOfYear(), 366);
  engine::ScriptedDevice device;
  device.ShowToast("Successfully!", 10.0);
  // Times are passed in by the caller: the toast from 10.0 is still up after 1 s and gone after
  // 2.5 s.
  EXPECT_EQ(device.VisibleToasts(11.0).size(), 1u);
  EXPECT_TRUE(device.VisibleToasts(12.5).empty());
}

}  // namespace
