// The windowed run: an SDL window with the OpenGL renderer and SDL input, real frame times paced to the
// target frame rate, the game paused while the window is in the background, quit on close, F11 for
// fullscreen, and --screenshot FILE to keep the last frame as a PNG.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/program.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

namespace app {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kDefaultFrameRate = 60;

// Waits out the rest of each frame when the display does not pace the loop.
class FramePacer {
 public:
  void Wait(int framesPerSecond) {
    auto period =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    auto now = SteadyClock::now();
    // After a stall, start a new rhythm instead of racing to catch up.
    if (next_ == SteadyClock::time_point{} || now - next_ > 2 * period) next_ = now;
    next_ += period;
    std::this_thread::sleep_until(next_);
  }
  void Reset() { next_ = {}; }

 private:
  SteadyClock::time_point next_{};
};

// Shared by the loop and the report line of one program.
struct RunFigures {
  long frames = 0;
  double seconds = 0.0;  // real time of the frames after the first, which carries the start-up
};

int RunWindowed(const Options& options, engine::Engine& engine, RunFigures& figures) {
  // The window, its input source and the renderer were installed with the other subsystems.
  auto& input = engine.Require<engine::SdlInput>();
  auto& renderer = engine.Require<engine::gl::GlRenderer>();
  if (!renderer.ok()) {
    std::cerr << "motorbike: " << renderer.error() << '\n';
    return 1;
  }
  input.AddEventListener([&renderer](const SDL_Event& event) { renderer.ProcessEvent(event); });
  // Closing ends the loop before the next frame; the program then sends the quit notification, once.
  bool closing = false;
  engine::SdlInput::WindowHandler handler;
  handler.quit = [&closing] { closing = true; };
  handler.background = [&engine](bool background) { engine.SetApplicationPaused(background); };
  handler.toggleFullscreen = [&renderer] { renderer.window().ToggleFullscreen(); };
  handler.exposed = [&engine, &renderer] {
    if (engine.applicationPaused()) renderer.Present();
  };
  input.SetWindowHandler(std::move(handler));

  FramePacer pacer;
  auto start = SteadyClock::now();
  auto last = start;
  bool first = true;
  while (!closing && !ReachedLimit(options, engine)) {
    input.Poll();
    if (closing) break;
    if (engine.applicationPaused()) {
      // In the background the game does not run; the window only listens for coming back or closing.
      input.WaitForEvents(0.25);
      last = SteadyClock::now();
      pacer.Reset();
      continue;
    }
    int target = engine.clock().targetFrameRate() > 0 ? engine.clock().targetFrameRate() : kDefaultFrameRate;
    bool displayPaced = renderer.window().SyncTo(target);
    auto now = SteadyClock::now();
    float dt = first ? 1.0f / static_cast<float>(target) : std::chrono::duration<float>(now - last).count();
    if (!first) {
      figures.seconds += dt;
      ++figures.frames;
    }
    first = false;
    last = now;
    engine.Frame(dt, std::chrono::duration<double>(now - start).count());
    renderer.Present();
    if (!displayPaced) pacer.Wait(target);
  }

  if (auto file = options.Value("--screenshot")) {
    std::string error;
    if (!renderer.SaveScreenshot(*file, error)) {
      std::cerr << "motorbike: no screenshot: " << error << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

void AddWindow(Program& program) {
  program.options.push_back({"--screenshot", true, "with the window: write the last frame to this PNG file at exit"});
  auto figures = std::make_shared<RunFigures>();
  program.windowed = [figures](const Options& options, engine::Engine& engine) {
    *figures = {};
    return RunWindowed(options, engine, *figures);
  };
  program.options.push_back({"--window-size", true, "with the window: its size as WIDTHxHEIGHT (default 1280x720)"});
  program.setupHooks.push_back([](const Options& options, engine::Engine&) {
    if (options.headless && options.Value("--screenshot"))
      std::cerr << "motorbike: --screenshot needs the window; a headless run draws nothing\n";
  });
  program.reportContributors.push_back([figures](engine::Engine& engine, engine::Json& report) {
    auto* renderer = engine.subsystem<engine::gl::GlRenderer>();
    if (!renderer) return;
    const auto& s = renderer->stats();
    report["render"] = {{"mean_frame_ms", figures->frames ? 1000.0 * figures->seconds / figures->frames : 0.0},
                        {"draw_calls", s.drawCalls},
                        {"batches", s.batches},
                        {"instances", s.instances},
                        {"triangles", s.triangles},
                        {"shadow_casters", s.shadowCasters},
                        {"particles", s.particles},
                        {"lights", s.lights},
                        {"width", engine::Screen::width()},
                        {"height", engine::Screen::height()}};
  });
}

}  // namespace app
