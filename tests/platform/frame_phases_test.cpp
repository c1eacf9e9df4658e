// The frame runs its named phases in order, each subsystem in the phases it was installed for, the fixed
// step's phases once per fixed step; work posted from another thread runs in the PostQueue phase; and with
// phase timing on, a phase's time is booked to that phase.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/scene_fixture.h"

namespace {

using engine::FramePhase;

// Notes every phase it is called in, by name.
class PhaseDiary final : public engine::Subsystem {
 public:
  void RunPhase(FramePhase phase, engine::Engine&) override { seen.push_back(engine::FramePhaseName(phase)); }
  std::vector<std::string> seen;
};

// Spends a known time in the phase it is installed for.
class SlowPhase final : public engine::Subsystem {
 public:
  void RunPhase(FramePhase, engine::Engine&) override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
};

class FramePhasesTest : public testing_support::SceneFixture {};

TEST_F(FramePhasesTest, SubsystemsRunInTheirPhasesInFrameOrder) {
  // Installed in an order of its own choosing: the frame's order wins, not the list's.
  auto& diary = engine().Install(std::make_unique<PhaseDiary>(),
                                 {FramePhase::EndOfFrame, FramePhase::Contacts, FramePhase::Input, FramePhase::Ui,
                                  FramePhase::PostQueue, FramePhase::Physics, FramePhase::Update});
  Step();  // 1/60 s: no fixed step is due yet
  EXPECT_EQ(diary.seen, (std::vector<std::string>{"input", "update", "post_queue", "ui", "end_of_frame"}));
  diary.seen.clear();
  Step();  // the clock passes 0.02 s: one fixed step
  EXPECT_EQ(diary.seen,
            (std::vector<std::string>{"input", "physics", "contacts", "update", "post_queue", "ui", "end_of_frame"}));
}

TEST_F(FramePhasesTest, PostedWorkRunsOnTheMainThreadAfterLateUpdateInPostingOrder) {
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) engine().posts().Post([&order, i] { order.push_back(i); });
    engine().posts().Post([&ranOn] { ranOn = std::this_thread::get_id(); });
  });
  worker.join();
  EXPECT_TRUE(order.empty()) << "nothing runs before the frame";
  Step();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  Step();
  EXPECT_EQ(order.size(), 3u) << "each piece of work runs once";
}

TEST_F(FramePhasesTest, PhaseTimeIsBookedToItsPhaseOnlyWhenTimingIsOn) {
  engine().Install(std::make_unique<SlowPhase>(), {FramePhase::LateUpdate});
  Step(2);
  EXPECT_EQ(engine().profiler().frames(), 0) << "timing is off unless asked for";

  engine().profiler().TimePhases(true);
  Step(4);
  const engine::Profiler& profiler = engine().profiler();
  EXPECT_EQ(profiler.frames(), 4);
  const engine::PhaseTiming& late = profiler.phase(FramePhase::LateUpdate);
  EXPECT_GE(late.totalSeconds, 4 * 0.003);
  EXPECT_GE(late.worstSeconds, 0.003);
}

}  // namespace
