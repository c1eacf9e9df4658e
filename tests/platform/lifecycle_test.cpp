// The order of a component's life: creation, enable, start before the first frame, the passes of a frame,
// disable and destroy at the end of the frame, and clones waking before Instantiate returns.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "support/scene_fixture.h"

namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public engine::Component {
 public:
  std::string label = "r";
  engine::Ref<engine::GameObject> partner;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void Note(const std::string& what) { Journal().push_back(label + "." + what); }
};

void DescribeRecorder(engine::FieldTable<Recorder>& fields) { fields.field("label", &Recorder::label).field("partner", &Recorder::partner); }

// Spawns a clone of its template from Update and notes what the clone had done by the time it returned.
class Spawner : public engine::Component {
 public:
  engine::Ref<engine::GameObject> original;
  void Update() override {
    if (spawned) return;
    spawned = true;
    Journal().push_back("before clone");
    engine::Instantiate(*original, engine::Vec3(1, 2, 3), engine::mathf::Identity());
    Journal().push_back("after clone");
  }
  bool spawned = false;
};

void DescribeSpawner(engine::FieldTable<Spawner>& fields) { fields.field("original", &Spawner::original); }

// Notes the pose its object has when it wakes.
class PoseProbe : public engine::Component {
 public:
  engine::Vec3 awakePosition{0.0f};
  engine::Quat enablePose = engine::mathf::Identity();
  void Awake() override { awakePosition = transform().position(); }
  void OnEnable() override { enablePose = transform().rotation(); }
};

class LifecycleTest : public testing_support::SceneFixture {
 protected:
  LifecycleTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<Recorder>("Recorder", DescribeRecorder);
      registry.Add<Spawner>("Spawner", DescribeSpawner);
      registry.Add<PoseProbe>("PoseProbe", engine::NoFields);
    });
  }
  void SetUp() override { Journal().clear(); }
  std::vector<std::string> Take() {
    auto out = Journal();
    Journal().clear();
    return out;
  }
};

TEST_F(LifecycleTest, FirstFrameRunsStartThenEveryPassInOrder) {
  Load(R"({"objects":[{"name":"A","components":[{"type":"Recorder","label":"a"}]}]})");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  // 1/60 s frames with a 0.02 s fixed step: the first frame is short of a step, the second takes one.
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, SceneObjectsAllWakeAfterTheWholeFileIsBuilt) {
  // b refers to a, which is built after it: the reference is resolved before anyone wakes.
  auto roots = Load(R"({"objects":[
      {"name":"B","components":[{"type":"Recorder","label":"b","partner":"A"}]},
      {"name":"A","components":[{"type":"Recorder","label":"a"}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.Awake", "b.OnEnable", "a.Awake", "a.OnEnable"}));
  EXPECT_EQ(roots[0]->GetComponent<Recorder>()->partner.get(), roots[1]);
}

TEST_F(LifecycleTest, CloneMadeInUpdateWakesBeforeInstantiateReturnsAndStartsNextFrame) {
  Load(R"({"objects":[
      {"name":"Original","components":[{"type":"Recorder","label":"o"}]},
      {"name":"Spawner","components":[{"type":"Spawner","original":"Original"}]}]})");
  Take();
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"o.Start", "o.Update", "before clone", "o.Awake", "o.OnEnable",
                                              "after clone", "o.LateUpdate"}));
  Step();
  auto journal = Take();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "o.Start"), 1) << "the clone starts on its first frame";
  engine::GameObject* clone = world().Find("Original(Clone)");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->transform().position(), engine::Vec3(1, 2, 3));
}

TEST_F(LifecycleTest, ActiveCloneIsAwakeWhenInstantiateReturns) {
  auto roots = Load(R"({"objects":[{"name":"T","components":[{"type":"Recorder","label":"t"}]}]})");
  Take();
  engine::GameObject* clone = engine::Instantiate(*roots[0], engine::Vec3(0), engine::mathf::Identity());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
  EXPECT_EQ(clone->name(), "T(Clone)");
}

TEST_F(LifecycleTest, DestroyHappensLastInTheFrameAndRefsEmptyAfterwards) {
  auto roots = Load(R"({"objects":[{"name":"A","components":[{"type":"Recorder","label":"a"}],
      "children":[{"name":"Child","components":[{"type":"Recorder","label":"child"}]}]}]})");
  Step(2);
  Take();
  engine::Ref<engine::GameObject> ref = roots[0];
  engine::Ref<Recorder> childRecorder = roots[0]->transform().GetChild(0)->gameObject().GetComponent<Recorder>();
  engine::Destroy(roots[0]);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  Step();
  auto journal = Take();
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(journal.end() - 4, journal.end()),
            (std::vector<std::string>{"a.OnDisable", "child.OnDisable", "a.OnDestroy", "child.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRecorder);
  EXPECT_EQ(world().objectCount(), 0u);
}

// A reference keeps what it last learnt of its target only until the next death anywhere: read alive over
// frames in which others die, copied while alive, it still empties when its own object goes.
TEST_F(LifecycleTest, ARefReadAliveEmptiesWhenItsObjectDiesAfterOthersHave) {
  auto roots = Load(R"({"objects":[{"name":"A"},{"name":"B"},{"name":"C"}]})");
  Step();
  engine::Ref<engine::GameObject> a = roots[0], c = roots[2];
  ASSERT_TRUE(a);
  ASSERT_TRUE(c);
  engine::Destroy(roots[1]);
  Step();
  EXPECT_EQ(a.get(), roots[0]) << "another's death leaves it pointing where it did";
  engine::Ref<engine::GameObject> copy = a;
  ASSERT_TRUE(copy);
  engine::Destroy(roots[0]);
  Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(copy);
  EXPECT_EQ(c.get(), roots[2]);
}

TEST_F(LifecycleTest, SwitchingOffAndOnRunsDisableAndEnableOnTheWholeTree) {
  auto roots = Load(R"({"objects":[{"name":"A","components":[{"type":"Recorder","label":"a"}],
      "children":[{"name":"C","active":false,"components":[{"type":"Recorder","label":"c"}]}]}]})");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  roots[0]->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
  Step();
  EXPECT_TRUE(Take().empty()) << "inactive objects get no frames";
  roots[0]->transform().GetChild(0)->gameObject().SetActive(true);
  EXPECT_TRUE(Take().empty()) << "a child of an inactive parent stays asleep";
  roots[0]->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryComponent) {
  Load(R"({"objects":[{"name":"A","components":[{"type":"Recorder","label":"a"}]},
                      {"name":"B","components":[{"type":"Recorder","label":"b"}]}]})");
  Take();
  engine().SetApplicationPaused(true);
  engine().SetApplicationPaused(true);  // no second notice for the same state
  engine().SetApplicationPaused(false);
  engine().Quit();
  engine().Quit();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Quit", "b.Quit"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAPassWaitsForTheNextPass) {
  class Adder : public engine::Component {
   public:
    void Update() override {
      if (!added) gameObject().AddComponent<Recorder>().label = "late";
      added = true;
    }
    bool added = false;
  };
  auto& object = world().CreateObject("Host");
  object.AddComponent<Adder>();
  Step();
  auto journal = Take();
  // Created mid-pass: it wakes at once, but gets no Update or LateUpdate until its first frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Step();
  EXPECT_EQ(Take().front(), "late.Start");
}

TEST_F(LifecycleTest, ComponentSwitchedOffBeforeItsFirstFrameStartsOnceWhenSwitchedOn) {
  Load(R"({"objects":[
      {"name":"Gone","components":[{"type":"Recorder","label":"gone"}]},
      {"name":"Late","components":[{"type":"Recorder","label":"late"}]},
      {"name":"Early","components":[{"type":"Recorder","label":"early"}]}]})");
  auto* late = engine::GameObject::Find("Late")->GetComponent<Recorder>();
  late->setEnabled(false);
  engine::Destroy(engine::GameObject::Find("Gone"));
  Step();
  Take();
  // Frames pass, with others dying before and after it in the pass order; it waits unstarted throughout.
  engine::Destroy(engine::GameObject::Find("Early"));
  Step();
  Step();
  for (const std::string& line : Take()) EXPECT_EQ(line.rfind("late.", 0), std::string::npos) << line;
  late->setEnabled(true);
  Step();
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"late.OnEnable", "late.Start", "late.FixedUpdate", "late.Update",
                                              "late.LateUpdate", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, FarewellHooksMayAddComponentsAndObjects) {
  // Components added to the dying object go with it unwoken; what is added elsewhere lives on.
  class Farewell : public engine::Component {
   public:
    engine::GameObject* survivor = nullptr;
    void OnDisable() override {
      for (int i = 0; i < 8; ++i) gameObject().AddComponent<Recorder>().label = "late";
      survivor->AddComponent<Recorder>().label = "kept";
    }
    void OnDestroy() override {
      for (int i = 0; i < 8; ++i) gameObject().AddComponent<Recorder>().label = "later";
      world().CreateObject("Debris").AddComponent<Recorder>().label = "debris";
    }
    engine::World& world() { return engine::Engine::current().world(); }
  };
  auto& survivor = world().CreateObject("Survivor");
  auto& dying = world().CreateObject("Dying");
  dying.AddComponent<Farewell>().survivor = &survivor;
  Step();
  engine::Destroy(&dying);
  Step();
  // Only the survivor's and the debris' new components woke (they note before their label is set).
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Awake", "r.OnEnable"}));
  EXPECT_EQ(world().Find("Dying"), nullptr);
  ASSERT_NE(world().Find("Debris"), nullptr);
  ASSERT_NE(survivor.GetComponent<Recorder>(), nullptr);
  Step();
  auto journal = Take();
  EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 2),
            (std::vector<std::string>{"kept.Start", "debris.Start"}));
}

TEST_F(LifecycleTest, CloneAwakeSeesThePoseItWasPlacedAt) {
  // Awake and OnEnable of a copy placed at a position and rotation already see that pose, whether the copy
  // comes from a live object or a template.
  auto& original = world().CreateObject("Original");
  original.AddComponent<PoseProbe>();
  const engine::Vec3 where(4, 5, 6);
  const engine::Quat turn = engine::mathf::Euler(engine::Vec3(0, 90, 0));
  engine::GameObject* copy = engine::Instantiate(original, where, turn);
  ASSERT_NE(copy, nullptr);
  auto* probe = copy->GetComponent<PoseProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->awakePosition, where);
  EXPECT_NEAR(std::abs(glm::dot(probe->enablePose, turn)), 1.0f, 1e-5f);
}

}  // namespace
