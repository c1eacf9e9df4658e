// Scene switching: the build list, asynchronous loads with progress and held activation, unloading with
// its notification, persistent objects, and refusing malformed files with a message that says where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/component_registry.h"
#include "support/scene_fixture.h"

namespace {

// Writes small scene and template files into a temporary folder, loads them through a real Engine
// and checks which objects, references, notifications and log lines are left. Marker carries a
// value and a reference to check, and two further components switch scene from inside Awake and
// OnDestroy. The fixture supplies two good scenes and a malformed one, and tests write others as
// they need them. LoadSceneNow has taken effect when it returns, while LoadScene and
// LoadSceneAsync need StepFrames before their result can be checked.
class Marker : public engine::Component {
 public:
  int value = 0;
  engine::Ref<engine::GameObject> target;
};

void DescribeMarker(engine::FieldTable<Marker>& fields) { fields.field("value", &Marker::value).field("target", &Marker::target); }

// Switches scene at once from its Awake, while the rest of its own scene is still waiting to wake.
class SwitchOnAwake : public engine::Component {
 public:
  // Static, so the count can be read after the objects are gone. It also outlives a test, so the
  // test sets it to 0 before loading.
  static inline int awakes = 0;
  std::string to;
  void Awake() override {
    // Counted before the switch, because the load below unloads the scene this component belongs
    // to. An empty target makes the component a plain counter.
    ++awakes;
    if (!to.empty()) engine::Engine::current().scenes().LoadSceneNow(to);
  }
};

void DescribeSwitchOnAwake(engine::FieldTable<SwitchOnAwake>& fields) { fields.field("to", &SwitchOnAwake::to); }

// Switches scene at once from its OnDestroy, while the frame's removals are under way.
class SwitchOnDestroy : public engine::Component {
 public:
  // Shared by all instances and readable after they are destroyed; the test resets it just before
  // the removal it measures.
  static inline int destroys = 0;
  std::string to;
  void OnDestroy() override {
    ++destroys;
    if (!to.empty()) engine::Engine::current().scenes().LoadSceneNow(to);
  }
};

void DescribeSwitchOnDestroy(engine::FieldTable<SwitchOnDestroy>& fields) { fields.field("to", &SwitchOnDestroy::to); }

// Scene files in a folder of their own, with an Engine that reads from there.
class ScenesTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps runs going on at the same time from overwriting each
  // other's files.
  ScenesTest() : dir_(std::filesystem::temp_directory_path() / ("scenes_test_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
    engine::EngineOptions options;
    options.assetDir = dir_.string();
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->components().Add<Marker>("Marker", DescribeMarker);
    engine_->components().Add<SwitchOnAwake>("SwitchOnAwake", DescribeSwitchOnAwake);
    engine_->components().Add<SwitchOnDestroy>("SwitchOnDestroy", DescribeSwitchOnDestroy);
    // The scripted device keeps the log lines, which the refusal tests read back through device().
    engine_->SetDevice(std::make_unique<engine::ScriptedDevice>());
    // The position in this list is the build index: Splash is 0, Menu is 1, so LoadSceneAsync(1)
    // loads Menu.
    engine_->scenes().SetBuildList({"Splash", "Menu", "Broken"});
    Write("Splash", R"({"objects":[{"name":"Keeper","components":[{"type":"Marker","value":1}]},
                                   {"name":"Local","components":[{"type":"Marker","value":2}]}]})");
    // The reference is written as a full path from the scene's root and names a child that comes
    // later in the file, so it can only be resolved once the whole tree exists.
    Write("Menu", R"({"objects":[{"name":"Title","components":[{"type":"Marker","value":3,"target":"Title/Logo"}],
                                  "children":[{"name":"Logo"}]}]})");
    // The text "seven" in a whole-number field is the deliberate mistake. It sits on a child, so
    // the message has to give a path and not just a name.
    Write("Broken", R"({"objects":[{"name":"Panel","children":[
                           {"name":"Button","components":[{"type":"Marker","value":"seven"}]}]}]})");
  }
  // The engine goes first, so it is never left running without the folder it reads from.
  ~ScenesTest() override {
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a load
  // reads it. Writing the same name again replaces the old text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "scenes" / (name + ".json")) << text; }
  // The cast holds because the constructor installed a ScriptedDevice and no test replaces it.
  engine::ScriptedDevice& device() { return static_cast<engine::ScriptedDevice&>(engine_->device()); }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ScenesTest, AsyncLoadReportsProgressAndHoldsAtNinetyUntilAllowed) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  auto op = engine::Scenes::LoadSceneAsync(1);
  // Has to be cleared before the first step, or the load would activate the scene by itself.
  op->allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    engine_->StepFrames(1);
    seen.push_back(op->progress());
  }
  // Progress grows by 0.3 a frame and reaches 0.9 on the third; the other three frames show it
  // held there.
  EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Splash") << "the old scene stays until activation";
  op->allowSceneActivation = true;
  // The scene is already loaded, so one frame is enough to activate it.
  engine_->StepFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Menu");
  EXPECT_EQ(engine::Scenes::GetActiveScene().buildIndex, 1);
  auto* title = engine::GameObject::Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<Marker>()->target.get(), engine::GameObject::Find("Title/Logo"));
}

TEST_F(ScenesTest, UnloadNotifiesAndOnlyPersistentObjectsSurvive) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  engine::GameObject* keeper = engine::GameObject::Find("Keeper");
  engine::DontDestroyOnLoad(keeper);
  // A Ref turns empty when its object is destroyed, so it can be tested after the switch. The
  // plain keeper pointer stays usable only because that object is made persistent.
  engine::Ref<Marker> local = engine::GameObject::Find("Local")->GetComponent<Marker>();
  std::vector<std::string> unloaded;
  engine_->scenes().OnSceneUnloaded([&](const engine::SceneInfo& s) { unloaded.push_back(s.name); });
  engine::Scenes::LoadScene("Menu");
  EXPECT_TRUE(local) << "a scene switch waits for the end of the frame";
  engine_->StepFrames(1);
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Splash"}));
  EXPECT_FALSE(local) << "a reference into an unloaded scene reads as empty";
  EXPECT_EQ(engine::GameObject::Find("Keeper"), keeper);
  EXPECT_NE(engine::GameObject::Find("Title"), nullptr);
}

TEST_F(ScenesTest, SceneSwitchedAtOnceFromAnAwakeLeavesTheRestOfTheOldSceneUnwoken) {
  // J wakes first and switches to Menu before Later has its turn, so the count stops at 1 instead
  // of reaching 2.
  Write("Jump", R"({"objects":[{"name":"J","components":[{"type":"SwitchOnAwake","to":"Menu"}]},
                               {"name":"Later","components":[{"type":"SwitchOnAwake"},{"type":"Marker"}]}]})");
  SwitchOnAwake::awakes = 0;
  // Reports success although Menu, not Jump, is the active scene by the time it returns.
  EXPECT_TRUE(engine_->scenes().LoadSceneNow("Jump"));
  EXPECT_EQ(SwitchOnAwake::awakes, 1) << "objects of the unloaded scene never wake";
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Menu");
  EXPECT_EQ(engine::GameObject::Find("Later"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Title"), nullptr);
  engine_->StepFrames(2);
}

TEST_F(ScenesTest, ChildTakenOffAPersistentObjectStaysInThePersistentScene) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  engine::GameObject* keeper = engine::GameObject::Find("Keeper");
  engine::GameObject& badge = engine_->world().CreateObject("Badge");  // made in the Splash scene
  // Attached before Keeper is made persistent, so Badge moves to the persistent scene along with
  // its parent.
  badge.transform().SetParent(&keeper->transform());
  engine::DontDestroyOnLoad(keeper);
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Menu"));
  badge.transform().SetParent(nullptr);
  EXPECT_EQ(badge.scene(), engine::World::kPersistentScene) << "a root of the scene it was in, not of the gone Splash";
  // And one taken off a Menu object is a root of Menu, so it goes with Menu.
  engine::Ref<engine::GameObject> logo = engine::GameObject::Find("Title/Logo");
  ASSERT_TRUE(logo);
  // Hanging Logo under Keeper moves it out of Menu, and taking it off again does not move it back.
  logo->transform().SetParent(&keeper->transform());
  logo->transform().SetParent(nullptr);
  EXPECT_EQ(logo->scene(), engine::World::kPersistentScene);
  engine::Ref<engine::GameObject> title = engine::GameObject::Find("Title");
  // The opposite direction: Stray starts out persistent, joins Menu by being put under Title, and
  // remains a root of Menu once detached.
  engine::GameObject& stray = engine_->world().CreateObject("Stray", engine::World::kPersistentScene);
  stray.transform().SetParent(&title->transform());
  stray.transform().SetParent(nullptr);
  // Stray is destroyed by the next load, so the check afterwards goes through a Ref and not
  // through the plain reference.
  engine::Ref<engine::GameObject> strayRef = &stray;
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  EXPECT_FALSE(strayRef) << "it was a root of Menu when Menu was unloaded";
  EXPECT_EQ(engine::GameObject::Find("Badge"), &badge);
}

TEST_F(ScenesTest, SceneListenersOfAGoneOwnerAreDroppedAndListenersMayAddListeners) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  // A component of Splash listens for switches; it is gone with Splash.
  static int heardByGone = 0;
  heardByGone = 0;
  Marker* local = engine::GameObject::Find("Local")->GetComponent<Marker>();
  // The second argument names the owner. The callback reads local, which is destroyed with Splash,
  // so it must be dropped before listeners are told of Menu. Had it run on a live Marker, it would
  // have added 2.
  engine_->scenes().OnSceneLoaded([local](const engine::SceneInfo&) { heardByGone += local->value; }, local);
  std::vector<std::string> heard;
  engine_->scenes().OnSceneLoaded([&](const engine::SceneInfo& s) {
    heard.push_back(s.name);
    // Only the first notification adds listeners; otherwise the second would add eight more. They
    // are added while the listeners are being called, so the calling loop has to cope with the
    // list growing under it.
    if (heard.size() == 1)
      for (int i = 0; i < 8; ++i)
        engine_->scenes().OnSceneLoaded([&](const engine::SceneInfo& later) { heard.push_back("+" + later.name); });
  });
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Menu"));
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  EXPECT_EQ(heardByGone, 0) << "its owner went with the Splash scene before the switch was told";
  // One "Menu", one "Splash" and eight "+Splash". The eight added during the Menu switch did not
  // hear that one.
  ASSERT_EQ(heard.size(), 10u);
  EXPECT_EQ(heard[0], "Menu");
  EXPECT_EQ(heard[1], "Splash");
  EXPECT_EQ(heard[2], "+Splash") << "listeners added while listening hear the next switch";
}

TEST_F(ScenesTest, SceneSwitchedAtOnceFromAnOnDestroyEndsEveryObjectOnce) {
  Write("Leave", R"({"objects":[{"name":"Door","components":[{"type":"SwitchOnDestroy","to":"Menu"}]},
                                {"name":"Room","components":[{"type":"SwitchOnDestroy"}]}]})");
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Leave"));
  engine_->StepFrames(1);
  // Reset after the scene has settled, so only the removals that follow are counted.
  SwitchOnDestroy::destroys = 0;
  // Door's OnDestroy loads Menu, which unloads Leave while Door itself is still being removed.
  // Room must end through that unload, and Door must not be ended a second time.
  engine::Destroy(engine::GameObject::Find("Door"));
  engine_->StepFrames(2);
  EXPECT_EQ(SwitchOnDestroy::destroys, 2) << "the door and the room, once each";
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Menu");
  EXPECT_NE(engine::GameObject::Find("Title"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Room"), nullptr);
}

TEST_F(ScenesTest, MalformedFileIsRefusedNamingFileObjectAndFieldAndTheSceneStays) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Splash"));
  auto op = engine::Scenes::LoadSceneAsync("Broken");
  engine_->StepFrames(4);
  // A failed load also counts as done, so code waiting on isDone does not wait forever; failed()
  // tells the two outcomes apart.
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Splash");
  ASSERT_FALSE(device().logLines.empty());
  const std::string& line = device().logLines.back();
  // In order: the file, the object's path, the component type, the field and the kind of value
  // expected.
  for (const char* part : {"Broken.json", "Panel/Button", "Marker", "value", "number"})
    EXPECT_NE(line.find(part), std::string::npos) << "'" << part << "' missing from: " << line;
}

TEST_F(ScenesTest, RefusalsCoverTypesTemplatesAndReferences) {
  // Each pair holds a scene's text and a piece of the message it must produce. The two large
  // values lie outside a 32-bit int; -4294967296 would become 0 if merely cut to 32 bits, so the
  // range has to be checked before narrowing.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"objects":[{"name":"A","components":[{"type":"NoSuchType"}]}]})", "unknown component type"},
      {R"({"objects":[{"name":"A","components":[{"type":"Marker","missing":1}]}]})", "'missing': no such field"},
      {R"({"objects":[{"name":"A","components":[{"type":"Marker","target":"Nowhere"}]}]})", "no object at 'Nowhere'"},
      {R"({"objects":[{"template":"absent/Thing"}]})", "no template 'absent/Thing'"},
      {R"({"objects":[{"name":"A","position":[1,2]}]})", "'position'"},
      {R"({"objects":[{"name":"A","layr":3}]})", "'layr'"},
      {R"({"objects":[{"name":"A","components":[{"type":"Marker","value":3000000000}]}]})",
       "'value': expected a whole number from -2147483648 to 2147483647"},
      {R"({"objects":[{"name":"A","components":[{"type":"Marker","value":-4294967296}]}]})",
       "'value': expected a whole number from"},
      {R"({"objects":{}})", "expected {\"objects\""},
  };
  for (const auto& [text, expected] : cases) {
    Write("Case", text);
    EXPECT_FALSE(engine_->scenes().LoadSceneNow("Case")) << text;
    ASSERT_FALSE(device().logLines.empty());
    EXPECT_NE(device().logLines.back().find(expected), std::string::npos) << device().logLines.back();
    // Object A may be well formed up to its bad field, yet a refused load must not leave it in the
    // world.
    EXPECT_EQ(engine_->world().objectCount(), 0u) << "nothing of a refused file remains: " << text;
  }
}

TEST_F(ScenesTest, TemplateInstancesResolveReferencesInsideTheTemplate) {
  // Inside a template the path starts at the template's own root, so "Right" stands for the child
  // of whichever instance is made.
  std::ofstream(dir_ / "templates" / "Pair.json")
      << R"({"name":"Pair","components":[{"type":"Marker","target":"Right"}],"children":[{"name":"Right"}]})";
  // Two instances of one template show that each gets its own Right. P2 overrides only value, so
  // its target still comes from the template.
  Write("WithPairs", R"({"objects":[{"template":"Pair","name":"P1","position":[1,0,0]},
                                    {"template":"Pair","name":"P2","overrides":{"Marker":{"value":9}}}]})");
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("WithPairs"));
  auto* p1 = engine::GameObject::Find("P1");
  auto* p2 = engine::GameObject::Find("P2");
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->GetComponent<Marker>()->target.get(), engine::GameObject::Find("P1/Right"));
  EXPECT_EQ(p2->GetComponent<Marker>()->target.get(), engine::GameObject::Find("P2/Right"));
  EXPECT_EQ(p2->GetComponent<Marker>()->value, 9);
  EXPECT_EQ(p1->transform().position(), engine::Vec3(1, 0, 0));
  // A clone's own references point into the clone.
  auto* clone = engine::Instantiate(*p1, engine::Vec3(0, 5, 0), engine::mathf::Identity());
  ASSERT_NE(clone, nullptr);
  // Reached through the clone's own child list, so the check cannot pick up P1's Right by mistake.
  EXPECT_EQ(clone->GetComponent<Marker>()->target.get(), &clone->transform().GetChild(0)->gameObject());
}

}  // namespace
