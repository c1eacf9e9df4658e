// The loading panel: which scene it loads, the bar and percentage while loading, the hand-over at 0.9,
// and the percentage's rounding.
#include "frontend/loading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace {

// Notes the panel's bar and text after every Update pass, also in the frame the new scene takes over.
class LoadingWatcher : public engine::Component {
 public:
  // Static, because the scene loader creates the component and the hand-over destroys it with its
  // scene. The test reads these lists after that, so it must also clear them between cases.
  static inline std::vector<std::string> texts;
  static inline std::vector<float> fills;
  engine::Ref<engine::Image> bar;
  engine::Ref<engine::Text> percent;
  void LateUpdate() override {
    // An empty text means the panel has not written a percentage yet, so the frames while it is
    // hidden leave no entry.
    if (!percent || percent->text.empty()) return;
    texts.push_back(percent->text);
    // Pushed together with the text, so entry i of both lists comes from the same frame.
    fills.push_back(bar->fillAmount);
  }
};

void DescribeLoadingWatcher(engine::FieldTable<LoadingWatcher>& fields) {
  fields.field("bar", &LoadingWatcher::bar).field("percent", &LoadingWatcher::percent);
}

class LoadingTest : public ::testing::Test {
 protected:
  // The process id in the directory name keeps test processes that run at the same time from
  // overwriting each other's scenes.
  LoadingTest() : dir_(std::filesystem::temp_directory_path() / ("loading_test_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_ / "scenes");
    engine::EngineOptions options;
    options.assetDir = dir_.string();
    engine_ = std::make_unique<engine::Engine>(options);
    app::PrepareGame(*engine_);
    app::InstallSubsystems(*engine_, {});
    // Must come before the Panel scene is loaded, since that scene names the component by this
    // string.
    engine_->components().Add<LoadingWatcher>("LoadingWatcher", DescribeLoadingWatcher);
    engine_->SetDevice(std::make_unique<engine::ScriptedDevice>());
    Write("Free", R"({"objects":[{"name":"FreeMarker"}]})");
    Write("Stunt", R"({"objects":[{"name":"StuntMarker"}]})");
    // The watcher sits on its own active object, outside the hidden panel, so it can run whatever
    // the panel's state. NameSecne lists the free ride first and the stunt ride second.
    Write("Panel", R"({"objects":[{"name":"Watcher","components":[{"type":"LoadingWatcher",
        "bar":"Canvas/UILoading/Bar","percent":"Canvas/UILoading/Percent"}]},{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"UILoading","active":false,"components":[
          {"type":"Loading","NameSecne":["Free","Stunt"],"ActiveMode":true,
           "LoadingFiller":"Canvas/UILoading/Bar","LoadingPercentage":"Canvas/UILoading/Percent"}],
         "children":[{"name":"Bar","components":[{"type":"Image","imageType":1,"fillAmount":0}]},
                     {"name":"Percent","components":[{"type":"Text"}]}]}]}]})");
    // The mode is a static that outlives the engine, so the destructor puts it back for the tests
    // that follow.
    previousMode_ = Config::_Mode;
  }
  ~LoadingTest() override {
    Config::_Mode = previousMode_;
    // The engine goes first because its asset directory is the one removed on the next line.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "scenes" / (name + ".json")) << text; }
  // The panel starts hidden, so it is reached through its parent (lookups find active objects only).
  engine::GameObject& Panel() { return engine::GameObject::Find("Canvas")->transform().Find("UILoading")->gameObject(); }
  // Bar and Percent dereference each lookup unchecked, so they may be called only while the Panel
  // scene is loaded.
  engine::Image& Bar() { return *Panel().transform().Find("Bar")->gameObject().GetComponent<engine::Image>(); }
  engine::Text& Percent() { return *Panel().transform().Find("Percent")->gameObject().GetComponent<engine::Text>(); }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
  MODE previousMode_ = MODE::FreeMode;
};

// The fraction becomes a percentage with at most two decimals. 0.01125 gives 1.125, a tie that
// goes down to the even 1.12, while 0.02375 gives 2.375 and goes up to 2.38. 0.455 prints as 45.5,
// not 45.50.
TEST_F(LoadingTest, PercentTextRoundsHalfToEvenAndDropsTrailingZeros) {
  struct Case {
    float progress;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0 %"},       {0.3f, "30 %"},       {0.455f, "45.5 %"},   {0.9f, "90 %"},
      {1.0f, "100 %"},     {0.0112500004f, "1.12 %"}, {0.0237499997f, "2.38 %"}, {0.123456f, "12.35 %"},
  };
  for (const Case& c : cases) EXPECT_EQ(Loading::PercentText(c.progress), c.text) << c.progress;
}

TEST_F(LoadingTest, ShownPanelLoadsTheModesSceneShowsProgressAndHandsOverAtNinety) {
  struct Case {
    MODE mode;
    const char* scene;
  };
  for (Case c : {Case{MODE::FreeMode, "Free"}, Case{MODE::StuntMode, "Stunt"}}) {
    SCOPED_TRACE(c.scene);
    // Loading Panel again gives the second case a fresh hidden panel, as the first case ended in
    // another scene.
    ASSERT_TRUE(engine_->scenes().LoadSceneNow("Panel"));
    // Setting the mode after the scene load is early enough, because the hidden panel has not
    // begun its load yet.
    Config::_Mode = c.mode;
    engine_->StepFrames(3);
    EXPECT_EQ(Panel().GetComponent<Loading>()->asynchOperation, nullptr) << "a hidden panel loads nothing";

    Panel().SetActive(true);
    engine_->StepFrames(1);  // Start begins the load; the engine reads the file at the end of the frame
    // Drops what the previous case and the starting frame recorded, so the comparison below begins
    // with the first progress step.
    LoadingWatcher::texts.clear();
    LoadingWatcher::fills.clear();
    // Ends at the hand-over, or after ten frames, so a load that never finishes fails the test
    // instead of hanging it.
    for (int frame = 0; frame < 10 && engine::Scenes::GetActiveScene().name == "Panel"; ++frame) engine_->StepFrames(1);
    const auto& texts = LoadingWatcher::texts;
    const auto& fills = LoadingWatcher::fills;
    EXPECT_EQ(engine::Scenes::GetActiveScene().name, c.scene);
    EXPECT_EQ(texts, (std::vector<std::string>{"30 %", "60 %", "90 %"})) << "the text never shows 100";
    EXPECT_EQ(fills, (std::vector<float>{0.3f, 0.6f, 0.9f}));
  }
}

// The panel lists scenes for two modes and MissionMode has none among them. Ten frames are as many
// as the other test allows a whole load, and the empty text shows that no progress was written
// either.
TEST_F(LoadingTest, ActiveModeWithAModeWithoutRidesStartsNoLoad) {
  ASSERT_TRUE(engine_->scenes().LoadSceneNow("Panel"));
  Config::_Mode = MODE::MissionMode;
  Panel().SetActive(true);
  engine_->StepFrames(10);
  EXPECT_EQ(Panel().GetComponent<Loading>()->asynchOperation, nullptr);
  EXPECT_EQ(engine::Scenes::GetActiveScene().name, "Panel");
  EXPECT_EQ(Percent().text, "");
}

}  // namespace
