// Lifecycle corners game code reaches: objects parented onto dying ones, scene switches from inside a pass,
// the scene-load queue, refused clones, and routines of components destroyed during the frame.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/routines.h"
#include "support/scene_fixture.h"

namespace {

// Counts its passes; the persistent one shows whether a pass skipped anybody.
class PassCounter : public engine::Component {
 public:
  static inline int awakes = 0;
  int updates = 0;
  std::string switchTo;  // loads this scene at once from its Update
  void Awake() override { ++awakes; }
  void Update() override {
    ++updates;
    if (!switchTo.empty()) engine::Engine::current().scenes().LoadSceneNow(std::exchange(switchTo, ""));
  }
};

void DescribePassCounter(engine::FieldTable<PassCounter>& fields) { fields.field("switchTo", &PassCounter::switchTo); }

// Destroys a target from its Update, whose routine and delayed call were due this same frame.
class Destroyer : public engine::Component {
 public:
  engine::Component* target = nullptr;
  void Update() override {
    if (target) engine::Destroy(std::exchange(target, nullptr));
  }
};

class Ticker : public engine::Component {
 public:
  static inline int ticks = 0;
  static inline int calls = 0;
  void Start() override { engine::StartCoroutine(*this, Tick()); }
  void Call() { ++calls; }

 private:
  engine::Routine Tick() {
    for (;;) {
      co_await engine::WaitForNextFrame{};
      ++ticks;
    }
  }
};

void DescribeTicker(engine::FieldTable<Ticker>& fields) { fields.method("Call", &Ticker::Call); }

class EngineFaultsTest : public testing_support::SceneFixture {
 protected:
  EngineFaultsTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<PassCounter>("PassCounter", DescribePassCounter);
      registry.Add<Ticker>("Ticker", DescribeTicker);
      registry.Add<Destroyer>("Destroyer", engine::NoFields);
    });
    PassCounter::awakes = 0;
    engine::layers::LoadNames(engine().options().assetDir + "/settings/layers.json");
  }
};

TEST_F(EngineFaultsTest, AChildParentedOrClonedOntoADyingObjectGoesWithIt) {
  for (bool clone : {false, true}) {
    Restart();
    auto& parent = world().CreateObject("Parent");
    auto& original = world().CreateObject("Original");
    engine::Destroy(&parent);  // earlier in the frame
    engine::Ref<engine::GameObject> child;
    if (clone) {
      child = engine::Instantiate(original, &parent.transform());
    } else {
      original.transform().SetParent(&parent.transform());
      child = &original;
    }
    ASSERT_TRUE(child);
    Step();
    EXPECT_FALSE(child) << (clone ? "the clone" : "the child") << " goes with its parent";
    // Find walks every object: no freed parent may be met on the way.
    EXPECT_EQ(engine::GameObject::Find(clone ? "Original(Clone)" : "Original"), nullptr);
    EXPECT_EQ(world().objectCount(), clone ? 1u : 0u);
  }
}

TEST_F(EngineFaultsTest, ASceneSwitchedAtOnceFromUpdateLeavesThePassWhole) {
  // The switcher and its scene come before the persistent counter in the pass; switching must not skip it.
  Load(R"({"objects":[{"name":"Switcher","components":[{"type":"PassCounter","switchTo":"Demo"}]},
                      {"name":"Filler","components":[{"type":"PassCounter"},{"type":"PassCounter"}]}]})");
  auto& keeper = world().CreateObject("Keeper");
  auto& counter = keeper.AddComponent<PassCounter>();
  engine::DontDestroyOnLoad(&keeper);
  Step(3);
  EXPECT_EQ(engine().scenes().activeScene().name, "Demo");
  EXPECT_EQ(counter.updates, 3) << "a persistent component's Update runs in the frame of the switch too";
}

TEST_F(EngineFaultsTest, TheLoadQueueLoadsOnceReplacesAndCancelsHeldLoads) {
  auto& scenes = engine().scenes();
  std::vector<std::string> loaded;
  scenes.OnSceneLoaded([&](const engine::SceneInfo& s) { loaded.push_back(s.name); });
  scenes.LoadScene("Demo");
  scenes.LoadScene("Demo");
  Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{"Demo"}) << "the same request twice is one load";

  // A later request replaces a queued one: only the second scene loads.
  scenes.LoadScene("RenderCheck");
  scenes.LoadScene("Demo");
  Step(2);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Demo", "Demo"})) << "the later request replaced the queued one";

  // A held load is cancelled by a later request, by Cancel, and when its owner goes.
  auto held = scenes.LoadSceneAsync("RenderCheck");
  held->allowSceneActivation = false;
  Step(5);
  scenes.LoadScene("Demo");
  Step();
  EXPECT_TRUE(held->cancelled());
  EXPECT_TRUE(held->isDone());
  EXPECT_TRUE(held->failed());

  auto& panel = world().CreateObject("LoadingPanel");
  engine::DontDestroyOnLoad(&panel);
  auto owned = scenes.LoadSceneAsync("RenderCheck", &panel);
  owned->allowSceneActivation = false;
  Step(5);
  engine::Destroy(&panel);
  Step(2);
  EXPECT_TRUE(owned->cancelled()) << "its owner went";
  auto cancelled = scenes.LoadSceneAsync("RenderCheck");
  cancelled->allowSceneActivation = false;
  Step(4);
  cancelled->Cancel();
  Step();
  EXPECT_TRUE(cancelled->isDone());
  scenes.LoadScene("RenderCheck");
  Step(2);
  EXPECT_EQ(scenes.activeScene().name, "RenderCheck") << "nothing blocks a later load";
}

TEST_F(EngineFaultsTest, ARefusedCloneLeavesNothingAwake) {
  auto* tpl = engine().templates().Add("Broken", engine::Json::parse(R"({"name":"Root",
      "components":[{"type":"PassCounter"}],
      "children":[{"name":"Ok"},{"name":"Bad","components":[{"type":"PassCounter","switchTo":5}]}]})"));
  size_t before = world().objectCount();
  auto& holder = world().CreateObject("Holder");
  for (engine::Transform* parent : {static_cast<engine::Transform*>(nullptr), &holder.transform()}) {
    EXPECT_EQ(engine::Instantiate(*tpl, engine::Vec3(0.0f), engine::mathf::Identity(), parent), nullptr);
    EXPECT_EQ(world().objectCount(), before + 1) << "only the holder";
    EXPECT_EQ(holder.transform().childCount(), 0);
    EXPECT_EQ(PassCounter::awakes, 0) << "nothing of the refused clone woke";
  }
  Step(2);
  EXPECT_EQ(world().objectCount(), before + 1);
}

TEST_F(EngineFaultsTest, RoutinesAndDelayedCallsOfAComponentDestroyedInUpdateDoNotRun) {
  auto& destroyerObject = world().CreateObject("Destroyer");
  auto& destroyer = destroyerObject.AddComponent<Destroyer>();
  auto& object = world().CreateObject("Ticker");
  auto& ticker = object.AddComponent<Ticker>();
  Ticker::ticks = Ticker::calls = 0;
  Step(3);
  int ticks = Ticker::ticks;
  ASSERT_GT(ticks, 0);
  ticker.Invoke("Call", 0.0f);  // due next frame
  destroyer.target = &ticker;   // destroyed in that frame's Update, before routines run
  Step();
  EXPECT_EQ(Ticker::ticks, ticks);
  EXPECT_EQ(Ticker::calls, 0);
}

}  // namespace
