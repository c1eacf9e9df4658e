// Run scripts: malformed ones are refused with the step and the reason; a good one clicks, holds and taps
// at the frames its waits say, records what failed, and ends the run when it is done.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/script_runner.h"
#include "platform/component_registry.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

// Notes, each frame, what a game component would see of the input, and the frame of each click.
class InputDiary : public engine::Component {
 public:
  // One entry is added per frame, so index 0 is frame 1 and the entry for frame n is at n - 1.
  std::vector<float> vertical;
  // These hold frame numbers, not one entry per frame, so their length is the number of presses or
  // clicks.
  std::vector<long> cPressedOn, clickedOn;
  std::vector<bool> space;
  void Update() override {
    vertical.push_back(engine::Input::GetAxis("Vertical"));
    space.push_back(engine::Input::GetButton("Jump"));
    if (engine::Input::GetKeyDown(engine::Key::C)) cPressedOn.push_back(engine::Time::frameCount());
  }
  void OnClickPlay() { clickedOn.push_back(engine::Time::frameCount()); }
};

void DescribeInputDiary(engine::FieldTable<InputDiary>& fields) { fields.method("OnClickPlay", &InputDiary::OnClickPlay); }

// One bad step refuses the whole script: in the second row the first step is fine, yet no steps
// come back. Steps are counted from 1 in the messages.
TEST(UiScriptParsing, MalformedScriptsAreRefusedNamingTheStep) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {R"({"wait": 1})", "a JSON list"},
      {R"([{"wait": 1}, {"jump": 2}])", "step 2: no action"},
      {R"([{"wait": -1}])", "step 1: 'wait' needs a number"},
      {R"([{"click": "A", "wait": 1}])", "two actions"},
      {R"([{"click": 5}])", "'click' needs a text"},
      {R"([{"hold": "Sideways"}])", "neither an input axis nor a key"},
      {R"([{"press": "Vertical"}])", "'press' takes a key"},
      {R"([{"click": "A", "value": 1}])", "'value' does not go with 'click'"},
      {R"([{"joystick": "Stick", "x": "left"}])", "'x' must be a number"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto steps = app::ParseScript(engine::Json::parse(c.script), error);
    EXPECT_TRUE(steps.empty()) << c.script;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " -> " << error;
  }
}

class UiScriptRunnerTest : public testing_support::SceneFixture {
 protected:
  UiScriptRunnerTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<InputDiary>("InputDiary", DescribeInputDiary);
    });
  }
  InputDiary* diary = nullptr;
  // The engine owns the runner once it is installed; this pointer only lets the tests look at it.
  app::ScriptRunner* runner = nullptr;

  // Loads the scene, parses the script and installs the runner. No step of the script happens
  // until the test calls Step.
  void Play(const char* script) {
    auto roots = Load(R"({"objects":[{"name":"Logic","components":[{"type":"InputDiary"}]},
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
          {"name":"BtnPlay","components":[{"type":"RectTransform"},
            {"type":"Button","onClick":[{"target":"Logic","method":"OnClickPlay"}]}]}]}]})");
    diary = roots.at(0)->GetComponent<InputDiary>();
    std::string error;
    auto steps = app::ParseScript(engine::Json::parse(script), error);
    ASSERT_TRUE(error.empty()) << error;
    // Installed in the Input phase so that the component's Update sees what a step did within the
    // same frame.
    runner = &engine().Install(std::make_unique<app::ScriptRunner>(std::move(steps)), {engine::FramePhase::Input});
  }
};

// Steps without a wait between them happen in the same frame. Two whole frames pass, so the click
// and the hold fall in frame 3. The half second is 30 frames, which puts the release, the tap of C
// and the Jump hold in frame 33. Jump is let go three frames later, in frame 36, and the last wait
// ends well within the 60 frames stepped.
TEST_F(UiScriptRunnerTest, StepsHappenAtTheFramesTheirWaitsSay) {
  Play(R"([{"frames": 2}, {"click": "Canvas/BtnPlay"}, {"hold": "Vertical", "value": 1}, {"wait": 0.5},
           {"release": "Vertical"}, {"press": "C"}, {"hold": "Jump"}, {"frames": 3}, {"release": "Jump"},
           {"frames": 1}])");
  Step(60);
  EXPECT_TRUE(runner->done());
  EXPECT_TRUE(runner->errors().empty());
  EXPECT_TRUE(engine().quitRequested()) << "the run ends with the script";
  EXPECT_EQ(diary->clickedOn, std::vector<long>{3}) << "after two whole frames";
  // Held from frame 3 for half a second (30 frames): frames 3..32 see it, frame 33 does not.
  ASSERT_GE(diary->vertical.size(), 34u);
  // Index 2 is frame 3. The axis is at full value in its first frame, since a scripted hold does
  // not ease in like a key.
  EXPECT_FLOAT_EQ(diary->vertical[2], 1.0f);
  EXPECT_FLOAT_EQ(diary->vertical[31], 1.0f);
  EXPECT_FLOAT_EQ(diary->vertical[32], 0.0f);
  EXPECT_EQ(diary->cPressedOn, std::vector<long>{33}) << "a tap is down for one frame";
  // Jump is seen in frames 33, 34 and 35.
  EXPECT_EQ(std::count(diary->space.begin(), diary->space.end(), true), 3) << "Jump held for three frames";
}

// The first step names an object that does not exist and the second releases a button that was
// never pressed. Both are written down and the third still clicks.
TEST_F(UiScriptRunnerTest, FailedStepsAreRecordedAndTheScriptGoesOn) {
  Play(R"([{"click": "Canvas/Nope"}, {"up": "Canvas/BtnPlay"}, {"click": "Canvas/BtnPlay"}])");
  // None of the steps waits, so two frames are enough to finish them all.
  Step(2);
  EXPECT_TRUE(runner->done());
  ASSERT_EQ(runner->errors().size(), 2u);
  EXPECT_NE(runner->errors()[0].find("step 1 (click 'Canvas/Nope')"), std::string::npos) << runner->errors()[0];
  EXPECT_NE(runner->errors()[1].find("not held down"), std::string::npos) << runner->errors()[1];
  EXPECT_EQ(diary->clickedOn.size(), 1u);
}

}  // namespace

namespace {

// The option itself, on the built program: a script ends the run and reports; a broken one stops it.
std::string RunScript(const std::string& script, int& exitCode) {
  // The process id keeps test processes that run at the same time from sharing files.
  std::string dir = testing::TempDir() + "script_run_" + std::to_string(::getpid());
  std::string file = dir + ".json";
  FILE* out = std::fopen(file.c_str(), "w");
  std::fputs(script.c_str(), out);
  std::fclose(out);
  // The program's error stream is dropped, so what is read back is its standard output alone.
  std::string command = std::string(MOTORBIKE_BINARY) + " --headless --data-dir " + dir + " --script " + file +
                        " --report 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  // pclose returns a wait status and not the exit code itself. A program ended by a signal has no
  // exit code and is reported as -1.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Removes whatever the run left in its data directory; remove_all does not mind if there is
  // none.
  std::filesystem::remove_all(dir);
  std::filesystem::remove(file);
  return output;
}

TEST(UiScriptOption, TheRunEndsWithTheScriptAndReportsIt) {
  int code = -1;
  std::string output = RunScript(R"([{"frames": 10}, {"click": "Nowhere/Button"}, {"wait": 0.5}])", code);
  // A failed step does not change the exit code. It appears only in the report.
  EXPECT_EQ(code, 0);
  // The last argument turns exceptions off, so output that is not JSON fails the next check, which
  // prints it, and does not throw.
  engine::Json report = engine::Json::parse(output, nullptr, false);  // the report is all the output
  ASSERT_TRUE(report.is_object()) << output;
  // Frames 1 to 10 pass first, the click falls in frame 11, and the 30 frames of the last wait run
  // out in frame 41.
  EXPECT_EQ(report["frames"], 41) << "10 frames, the click, then half a second";
  // The failed click counts as completed too, so all three steps are in the number.
  EXPECT_EQ(report["script"]["completed"], 3);
  ASSERT_EQ(report["script"]["errors"].size(), 1u);
  EXPECT_NE(report["script"]["errors"][0].get<std::string>().find("no active object"), std::string::npos);
}

// The first step is valid, but the script is parsed as a whole before the game starts, so not even
// its ten frames are run.
TEST(UiScriptOption, ABrokenScriptStopsTheProgramBeforeTheGameRuns) {
  int code = -1;
  std::string output = RunScript(R"([{"frames": 10}, {"fly": true}])", code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(output.find("\"frames\""), std::string::npos) << "no report: nothing ran";
}

}  // namespace
