// The windowed loop itself, through SDL's offscreen driver: while the window is in the background no frame
// runs and the game clock stands still, the pause notification comes and goes once each, and closing the
// window ends the loop with one quit notification.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "platform/component_registry.h"
#include "platform/time.h"

#include "support/sanitizer.h"

namespace {

struct LoopJournal {
  std::vector<bool> pauses;
  std::vector<long> pauseFrames;
  double timeAtFrame5 = 0.0, timeAtFrame6 = 0.0;
  int quits = 0;
  long lastFrame = 0;
  long framesWhilePaused = 0;
  bool paused = false;
};
LoopJournal& Notes() {
  static LoopJournal journal;
  return journal;
}

Uint32 ComeBack(Uint32, void*) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  return 0;
}

// Sends the window away on frame 5 (and has it come back 0.3 s later), and closes it on frame 30.
class WindowProbe : public engine::Component {
 public:
  void Update() override {
    LoopJournal& j = Notes();
    j.lastFrame = engine::Time::frameCount();
    if (j.lastFrame == 1) testing_support::SkipExitLeakCheck();  // the window is open by now
    if (j.paused) ++j.framesWhilePaused;
    if (j.lastFrame == 5) j.timeAtFrame5 = engine::Time::time();
    if (j.lastFrame == 6) j.timeAtFrame6 = engine::Time::time();
    SDL_Event e{};
    if (j.lastFrame == 5) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
      SDL_InitSubSystem(SDL_INIT_TIMER);
      SDL_AddTimer(300, ComeBack, nullptr);
    }
    if (j.lastFrame == 30) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&e);
    }
  }
  void OnApplicationPause(bool paused) override {
    LoopJournal& j = Notes();
    j.paused = paused;
    j.pauses.push_back(paused);
    j.pauseFrames.push_back(engine::Time::frameCount());
  }
  void OnApplicationQuit() override { ++Notes().quits; }
};

}  // namespace

namespace {

TEST(RenderWindowLoopTest, BackgroundStopsTheGameAndClosingQuitsOnce) {
#if defined(MOTORBIKE_ASAN)
  __lsan_disable();  // the OpenGL driver's own allocations; see render_gl_fixture.h
#endif
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "render_window_loop";
  fs::remove_all(dir);
  fs::create_directories(dir / "assets" / "scenes");
  fs::create_directories(dir / "assets" / "settings");
  std::ofstream(dir / "assets" / "settings" / "build.json") << R"(["Probe"])";
  std::ofstream(dir / "assets" / "scenes" / "Probe.json")
      << R"({"objects":[{"name":"Cam","components":[{"type":"Camera"},{"type":"WindowProbe"}]}]})";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);

  app::Options options;
  options.assetDir = (dir / "assets").string();
  options.dataDir = (dir / "data").string();
  options.frames = 600;  // a stop in case the window never closes
  app::Program program = app::GameProgram();
  program.components.push_back(
      [](engine::ComponentRegistry& registry) { registry.Add<WindowProbe>("WindowProbe", engine::NoFields); });
  int code = app::Run(options, program);
  const LoopJournal& j = Notes();
  if (code != 0 && j.lastFrame == 0) GTEST_SKIP() << "no window or OpenGL context could be made";

  EXPECT_EQ(code, 0);
  EXPECT_EQ(j.pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(j.framesWhilePaused, 0) << "no Update runs while the window is away";
  ASSERT_EQ(j.pauseFrames.size(), 2u);
  EXPECT_EQ(j.pauseFrames[0], 5) << "the window left between frames 5 and 6";
  EXPECT_EQ(j.pauseFrames[1], j.pauseFrames[0]) << "and came back before any frame ran";
  EXPECT_LT(j.timeAtFrame6 - j.timeAtFrame5, 0.1) << "the game clock stood still for the 0.3 s away";
  EXPECT_EQ(j.lastFrame, 30) << "closing ends the loop after the frame in progress";
  EXPECT_EQ(j.quits, 1);
  fs::remove_all(dir);
#if defined(MOTORBIKE_ASAN)
  __lsan_enable();
#endif
}

}  // namespace
