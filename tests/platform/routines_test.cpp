// Timed routines and delayed calls under time scale: game-time waits follow the scale (and stop at 0),
// real-time waits do not; routines stop with their component.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/routines.h"
#include "support/scene_fixture.h"

namespace {

// Runs timed routines and named delayed calls on a stepped engine and reads plain counters to see
// how far each one got. Waiter is the shared probe: its Start launches a routine that raises steps
// to 1 before its wait and to 2 after it, while finishedAt stays negative until the wait is over.
// The fixture registers Waiter and makes instances, and the tests step the clock, then compare
// counters and the number of active routines. Tests that loop over several cases call Restart
// first, so no routine or time scale carries over.
class Waiter : public engine::Component {
 public:
  bool realTime = false;
  float seconds = 1.0f;
  double finishedAt = -1.0;  // game clock when the wait ended
  int steps = 0;
  void Start() override { engine::StartCoroutine(*this, Wait()); }
  void Ping() { ++pings; }
  int pings = 0;

 private:
  engine::Routine Wait() {
    ++steps;
    if (realTime) {
      co_await engine::WaitForSecondsRealtime{seconds};
    } else {
      co_await engine::WaitForSeconds{seconds};
    }
    ++steps;
    finishedAt = engine::Time::time();
  }
};

// Invoke and CallMethod find a method by its string, so "Ping" has to be listed here for the
// delayed call to reach it.
void DescribeWaiter(engine::FieldTable<Waiter>& fields) { fields.method("Ping", &Waiter::Ping); }

class RoutinesTest : public testing_support::SceneFixture {
 protected:
  RoutinesTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<Waiter>("Waiter", DescribeWaiter);
    });
  }
  // The fields are set after AddComponent, which works because Start, where the routine reads
  // them, does not run until the next step.
  Waiter& Make(bool realTime, float seconds) {
    auto& w = world().CreateObject("W").AddComponent<Waiter>();
    w.realTime = realTime;
    w.seconds = seconds;
    return w;
  }
};

TEST_F(RoutinesTest, WaitsUnderTimeScale) {
  struct Case {
    float scale;
    bool realTime;
    double realSeconds;  // how long to run
    bool finished;
  };
  // At scale 0.25, 2.0 real seconds give 0.5 s of game time, short of the 1 s wait, while 4.2 give
  // 1.05 s and end it.
  const Case cases[] = {
      {1.0f, false, 1.1, true},   {0.0f, false, 30.0, false}, {0.25f, false, 2.0, false},
      {0.25f, false, 4.2, true},  {0.0f, true, 1.1, true},    {0.25f, true, 1.1, true},
  };
  for (const auto& c : cases) {
    Restart();
    engine::Time::setTimeScale(c.scale);
    Waiter& w = Make(c.realTime, 1.0f);
    StepSeconds(c.realSeconds);
    EXPECT_EQ(w.finishedAt >= 0.0, c.finished)
        << "scale " << c.scale << (c.realTime ? " real" : " game") << " wait after " << c.realSeconds << " s";
    // A count of 1 shows the routine did start and is held at its wait, even at scale 0.
    EXPECT_EQ(w.steps, c.finished ? 2 : 1);
  }
}

TEST_F(RoutinesTest, GameWaitEndsOnTheFrameItsTimeIsReached) {
  Waiter& w = Make(false, 0.5f);
  StepSeconds(0.45);
  EXPECT_LT(w.finishedAt, 0.0);
  StepSeconds(0.1);
  // A wait can only end on a frame, so the finish may lie up to one 1/60 s frame past 0.5.
  EXPECT_NEAR(w.finishedAt, 0.5, 1.0 / 60.0 + 1e-6);
}

TEST_F(RoutinesTest, RoutineStopsWhenItsComponentIsDestroyedOrSwitchedOff) {
  Waiter& destroyed = Make(false, 1.0f);
  Waiter& switchedOff = Make(false, 1.0f);
  Step();  // both started and waiting
  EXPECT_EQ(engine().routines().activeCount(), 2u);
  // After the next step this reference is dead, so only switchedOff is read below.
  engine::Destroy(&destroyed.gameObject());
  switchedOff.gameObject().SetActive(false);
  StepSeconds(2.0);
  EXPECT_EQ(switchedOff.steps, 1) << "a routine of an inactive object does not go on";
  EXPECT_EQ(engine().routines().activeCount(), 0u);
}

TEST_F(RoutinesTest, RoutineThatStopsItselfEndsAtItsNextWait) {
  // Stopping from inside the routine: all of its component's routines in its first step (its id is not
  // known yet), or in a later step by id or all.
  class Looper : public engine::Component {
   public:
    int stopOnStep = 1;
    bool stopAll = false;
    int steps = 0;
    engine::RoutineId id = 0;
    engine::Routine Loop() {
      while (true) {
        if (++steps == stopOnStep) {
          if (stopAll) {
            StopAllCoroutines();
          } else {
            engine::StopCoroutine(id);
          }
        }
        // Still reached after a stop: the routine runs on to this wait and is not resumed. With
        // stopOnStep 3, six frames leave steps at 3.
        co_await engine::WaitForNextFrame{};
      }
    }
  };
  struct Case {
    int stopOnStep;
    bool stopAll;
  };
  const Case cases[] = {{1, true}, {3, false}, {3, true}};
  for (const auto& c : cases) {
    Restart();
    auto& looper = world().CreateObject("L").AddComponent<Looper>();
    looper.stopOnStep = c.stopOnStep;
    looper.stopAll = c.stopAll;
    looper.id = engine::StartCoroutine(looper, looper.Loop());
    Step(6);
    EXPECT_EQ(looper.steps, c.stopOnStep) << "stopped on step " << c.stopOnStep << (c.stopAll ? " (all)" : " (id)");
    EXPECT_EQ(engine().routines().activeCount(), 0u);
  }
}

TEST_F(RoutinesTest, SwitchingTheObjectOffStopsItsRoutinesEvenIfItIsSwitchedBackOn) {
  // Off and on again before the routines run, on the object itself or on its parent.
  for (bool viaParent : {false, true}) {
    Restart();
    auto& parent = world().CreateObject("Parent");
    Waiter& w = Make(false, 0.5f);
    w.transform().SetParent(&parent.transform());
    Step();
    ASSERT_EQ(w.steps, 1);
    engine::GameObject& switched = viaParent ? parent : w.gameObject();
    switched.SetActive(false);
    switched.SetActive(true);
    // Twice the 0.5 s wait, so a routine that had survived the switch would have reached step 2.
    StepSeconds(1.0);
    EXPECT_EQ(w.steps, 1) << (viaParent ? "parent" : "own object") << " switched off and on";
    EXPECT_EQ(engine().routines().activeCount(), 0u);
  }
}

TEST_F(RoutinesTest, NestedRoutineRunsInsideItsParent) {
  class Parent : public engine::Component {
   public:
    std::vector<std::string> log;
    void Start() override { engine::StartCoroutine(*this, Outer()); }
    engine::Routine Inner() {
      log.push_back("inner start");
      co_await engine::WaitForSeconds{0.2f};
      log.push_back("inner end");
    }
    engine::Routine Outer() {
      log.push_back("outer start");
      // Outer goes on only once Inner has returned, which puts "inner end" before "outer end".
      co_await Inner();
      log.push_back("outer end");
    }
  };
  auto& p = world().CreateObject("P").AddComponent<Parent>();
  Step();
  // Both starts appear after a single step: the nested routine begins at once, without waiting a
  // frame of its own.
  EXPECT_EQ(p.log, (std::vector<std::string>{"outer start", "inner start"}));
  StepSeconds(0.3);
  EXPECT_EQ(p.log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(RoutinesTest, InvokeCallsTheNamedMethodAfterTheDelayOnGameTime) {
  // The 100 s wait keeps Waiter's own routine from ending during the test.
  Waiter& w = Make(false, 100.0f);
  w.Invoke("Ping", 0.5f);
  EXPECT_TRUE(w.IsInvoking());
  StepSeconds(0.4);
  EXPECT_EQ(w.pings, 0);
  StepSeconds(0.2);
  EXPECT_EQ(w.pings, 1);
  w.Invoke("Ping", 0.1f);
  // Cancelled before its 0.1 s are up, so pings stays at 1 however long the clock runs on.
  w.CancelInvoke();
  StepSeconds(0.5);
  EXPECT_EQ(w.pings, 1);
  EXPECT_FALSE(w.CallMethod("NoSuchMethod"));
}

}  // namespace
