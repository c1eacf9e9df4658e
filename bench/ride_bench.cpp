// What a ride costs. BM_ReplayedRide plays a shipped replay headless (bike, camera, contacts, HUD) and reports
// how many times faster than real time the ride went. BM_BusiestRideFrame
// draws the busiest level's ride under Mesa's software rasteriser at 1280x720 against an empty frame in the
// same world, frame by frame, and counts draw calls and heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "core/config.h"
#include "core/game_configration.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gl/gl_renderer.h"
#include "platform/physics_world.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "cpu_time.h"
#include "heap_count.h"
#include "replayed_ride.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"

namespace {

// RIDE_BENCH_ASSETS points the frame benchmark at another copy of the assets, so two versions of the level
// data can be measured in turn by the same program on a shared machine.
const std::string kAssets = std::getenv("RIDE_BENCH_ASSETS") ? std::getenv("RIDE_BENCH_ASSETS") : MOTORBIKE_ASSET_DIR;

// The ride's own cost: the scene is loaded before the clock starts; then every frame of the replay runs
// headless (bike physics, camera, contacts, HUD, coin effects), and the game seconds it covers are compared
// with the wall time they took.
void BM_ReplayedRide(benchmark::State& state, const std::string& replay) {
  RideTape tape;
  std::string error;
  if (!tape.Load(kAssets + "/replays/" + replay + ".json", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int frames = static_cast<int>(static_cast<double>(tape.steps.size()) * tape.fixedStep * 60.0);
  double wall = 0.0, game = 0.0;
  bool finished = true;
  for (auto _ : state) {
    engine::Engine engine;
    std::size_t position = 0;
    if (!bench::OpenReplayedRide(engine, tape, position)) {
      state.SkipWithError("the ride scene did not load");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    engine.StepFrames(frames);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    game += frames / 60.0;
    finished = finished && Config::finishZone && Config::finishZone->Win;
  }
  state.counters["x_real_time"] = game / wall;
  state.counters["finished"] = finished ? 1.0 : 0.0;
}

struct Desktop {
  std::unique_ptr<engine::Engine> engine;
  engine::gl::GlRenderer* renderer = nullptr;
};

void Frame(Desktop& d) {
  d.engine->StepFrames(1);
  d.renderer->Present();
  glFinish();
}

// The park (free level 2: trees, fences and sun shadows) is the dearest view from the start; the night city
// (free level 8) and the stunt arena at night (level 7) hold the most objects and the street lamps' lights,
// whose cost peaks when the camera is over a lit road piece; the forest (free level 5) has the most trackside
// models. BM_LevelRideFrame measures every level. cpu_ratio, the same ratio in processor time of all the
// program's threads, moves much less with other work on a shared machine than the wall-time ratio does.
void BM_BusiestRideFrame(benchmark::State& state, MODE mode, int levelIndex) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  engine::WindowSettings settings;
  settings.hidden = true;
  settings.videoDriver = "offscreen";
  std::string error;
  auto window = engine::SdlWindow::Open(settings, error);
  if (!window) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  state.SetLabel(window->glDescription());
  Desktop d;
  engine::EngineOptions options;
  options.assetDir = kAssets;
  d.engine = std::make_unique<engine::Engine>(options);
  app::PrepareGame(*d.engine);
  engine::layers::LoadNames(kAssets + "/settings/layers.json");
  app::SubsystemChoices choices;
  choices.window = std::move(window);
  choices.windowInput = false;
  app::InstallSubsystems(*d.engine, std::move(choices));
  d.renderer = &d.engine->Require<engine::gl::GlRenderer>();
  if (!d.renderer->ok()) {
    state.SkipWithError(d.renderer->error().c_str());
    return;
  }
  d.engine->scenes().LoadBuildList(kAssets + "/settings/build.json");
  Config::_Mode = mode;
  if (mode == MODE::FreeMode) GameConfigration::SetCurrentLevelFree(levelIndex);
  if (mode == MODE::StuntMode) GameConfigration::SetCurrentLevelStunt(levelIndex);
  if (!d.engine->scenes().LoadSceneNow(mode == MODE::FreeMode ? "Freemode" : "Stuntmode")) {
    state.SkipWithError("the ride scene did not load");
    return;
  }
  // The view down the level from its start: the bike at the spawn once the controls are back, the camera
  // behind it.
  for (int i = 0; i < 90; ++i) Frame(d);
  engine::Camera* full = engine::Camera::main();
  engine::GameObject& emptyView = d.engine->world().CreateObject("Empty View");
  auto& empty = emptyView.AddComponent<engine::Camera>();
  empty.cullingMask = 0;
  empty.setEnabled(false);
  using Clock = std::chrono::steady_clock;
  double cpu = 0.0;  // the last frame's processor time, every thread's
  auto timed = [&d, &cpu] {
    double cpuStart = bench::ProcessCpuSeconds();
    auto start = Clock::now();
    Frame(d);
    cpu = bench::ProcessCpuSeconds() - cpuStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int i = 0; i < 30; ++i) Frame(d);
  std::vector<double> scene, nothing, sceneCpu, nothingCpu;
  scene.reserve(100000);
  nothing.reserve(100000);
  sceneCpu.reserve(100000);
  nothingCpu.reserve(100000);
  long sceneAllocations = 0, sceneFrames = 0;
  int drawCalls = 0;
  for (auto _ : state) {
    emptyView.transform().SetPositionAndRotation(full->transform().position(), full->transform().rotation());
    full->setEnabled(true);
    empty.setEnabled(false);
    long before = bench::HeapAllocations();
    scene.push_back(timed());
    sceneCpu.push_back(cpu);
    sceneAllocations += bench::HeapAllocations() - before;
    ++sceneFrames;
    drawCalls = d.renderer->stats().drawCalls;
    full->setEnabled(false);
    empty.setEnabled(true);
    nothing.push_back(timed());
    nothingCpu.push_back(cpu);
    state.SetIterationTime(scene.back() + nothing.back());
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double s = median(scene), e = median(nothing);
  state.counters["scene_ms"] = s * 1000.0;
  state.counters["empty_ms"] = e * 1000.0;
  state.counters["ratio"] = s / e;
  state.counters["cpu_ratio"] = median(sceneCpu) / median(nothingCpu);
  state.counters["draw_calls"] = drawCalls;
  state.counters["allocs_per_frame"] = static_cast<double>(sceneAllocations) / static_cast<double>(sceneFrames);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReplayedRide, free_8, std::string("free_8"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReplayedRide, stunt_7, std::string("stunt_7"))->Unit(benchmark::kMillisecond)->Iterations(5);
// Every level's ride frame, to tell which is the busiest: --benchmark_filter=BM_LevelRideFrame.
const bool kEveryLevel = [] {
  for (int mode = 0; mode < 2; ++mode) {
    for (int level = 0; level < 8; ++level) {
      std::string name = std::string("BM_LevelRideFrame/") + (mode == 0 ? "free_" : "stunt_") + std::to_string(level + 1);
      MODE m = mode == 0 ? MODE::FreeMode : MODE::StuntMode;
      benchmark::RegisterBenchmark(name.c_str(), [m, level](benchmark::State& state) { BM_BusiestRideFrame(state, m, level); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(3.0)
          ->UseManualTime();
    }
  }
  return true;
}();

BENCHMARK_CAPTURE(BM_BusiestRideFrame, free_2, MODE::FreeMode, 1)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();
BENCHMARK_CAPTURE(BM_BusiestRideFrame, free_8, MODE::FreeMode, 7)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();
BENCHMARK_CAPTURE(BM_BusiestRideFrame, free_5, MODE::FreeMode, 4)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();
BENCHMARK_CAPTURE(BM_BusiestRideFrame, stunt_7, MODE::StuntMode, 6)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();
