// What one drawn frame costs under Mesa's software rasteriser (llvmpipe) at 1280x720: the test track and the
// render-check scene, each against an empty frame (a camera and nothing else, so only the sky), in the same
// run. The frame is the whole tick (game, draw, overlays, present) and glFinish, so the rasteriser's work is
// inside the timing. BM_SceneToEmptyRatio alternates the two frame by frame in one world (the empty frame's
// camera sees no layer), so a busy machine slows both alike and the ratio stays readable. It also reports
// the CPU time of all the process's threads (the rasteriser's included) per frame: on a machine others load,
// that total work moves far less than the wall time does.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <atomic>
#include <new>

#include "app/game_components.h"
#include "cpu_time.h"
#include "heap_count.h"
#include "bike/bike_control.h"
#include "bike/ride_autopilot.h"
#include "app/subsystems.h"
#include "platform/engine.h"
#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"


namespace {

constexpr const char* kEmptyScene = R"({"objects":[{"name":"Main Camera","components":[{"type":"Camera"}]}]})";

// Scenes name layers; the program reads their names from the settings, and so does this.
struct Desktop {
  std::unique_ptr<engine::Engine> engine;
  engine::gl::GlRenderer* renderer = nullptr;
};

// Loads the scene by name from the assets, or from inline JSON when the name starts with '{'.
bool Open(Desktop& d, const std::string& scene, benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  engine::WindowSettings settings;
  settings.hidden = true;
  settings.videoDriver = "offscreen";
  std::string error;
  auto window = engine::SdlWindow::Open(settings, error);
  if (!window) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return false;
  }
  state.SetLabel(window->glDescription());
  d.engine = std::make_unique<engine::Engine>();
  app::PrepareGame(*d.engine);
  engine::layers::LoadNames(d.engine->options().assetDir + "/settings/layers.json");
  app::SubsystemChoices choices;
  choices.window = std::move(window);
  choices.windowInput = false;
  app::InstallSubsystems(*d.engine, std::move(choices));
  d.renderer = &d.engine->Require<engine::gl::GlRenderer>();
  if (!d.renderer->ok()) {
    state.SkipWithError(d.renderer->error().c_str());
    return false;
  }
  bool loaded = false;
  if (scene.front() == '{') {
    int handle = d.engine->world().CreateScene("Inline", -1);
    d.engine->world().SetActiveScene(handle);
    loaded = !engine::BuildSceneObjects(d.engine->world(), engine::Json::parse(scene), handle, "inline").empty();
  } else {
    d.engine->scenes().SetBuildList({scene});
    loaded = d.engine->scenes().LoadSceneNow(scene);
  }
  if (!loaded) state.SkipWithError("scene did not load");
  return loaded;
}

void Frame(Desktop& d) {
  d.engine->StepFrames(1);
  d.renderer->Present();
  glFinish();
}

void RunFrames(benchmark::State& state, const std::string& scene) {
  Desktop d;
  if (!Open(d, scene, state)) return;
  for (int i = 0; i < 30; ++i) Frame(d);  // shaders are compiled on first use; keep that out of the timing
  for (auto _ : state) Frame(d);
  state.counters["draw_calls"] = d.renderer->stats().drawCalls;
  state.counters["instances"] = d.renderer->stats().instances;
  state.counters["triangles"] = d.renderer->stats().triangles;
}

void BM_EmptyFrame(benchmark::State& state) { RunFrames(state, kEmptyScene); }
void BM_RenderCheckFrame(benchmark::State& state) { RunFrames(state, "RenderCheck"); }
void BM_TestTrackFrame(benchmark::State& state) { RunFrames(state, "TestTrack"); }

// The scene's frame against an empty one, alternating in one world; range(0) is the anti-aliasing
// (0 none, 1 four-sample MSAA, 2 the post-process filter), which both frames get. On the test track the
// bike rides (the autopilot, five seconds in first), with its rider, so the frame is a ride's.
void BM_SceneToEmptyRatio(benchmark::State& state, const std::string& sceneName) {
  Desktop d;
  if (!Open(d, sceneName, state)) return;
  d.renderer->SetAntiAliasing(static_cast<engine::gl::AntiAliasing>(state.range(0)));
  auto bikes = d.engine->world().FindObjectsOfType<BikeControl>();
  if (!bikes.empty()) {
    bikes.front()->gameObject().AddComponent<RideAutopilot>();
    for (int i = 0; i < 300; ++i) Frame(d);
  }
  engine::Camera* full = engine::Camera::main();
  engine::GameObject& emptyView = d.engine->world().CreateObject("Empty View");
  emptyView.transform().SetPositionAndRotation(full->transform().position(), full->transform().rotation());
  auto& empty = emptyView.AddComponent<engine::Camera>();
  empty.cullingMask = 0;
  empty.setEnabled(false);
  using Clock = std::chrono::steady_clock;
  std::vector<double> scene, nothing, sceneCpu, nothingCpu, sceneMain, nothingMain;
  auto timed = [&d](std::vector<double>& cpu, std::vector<double>& main) {
    auto start = Clock::now();
    double cpuStart = bench::ProcessCpuSeconds(), mainStart = bench::ThreadCpuSeconds();
    Frame(d);
    cpu.push_back(bench::ProcessCpuSeconds() - cpuStart);
    main.push_back(bench::ThreadCpuSeconds() - mainStart);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int i = 0; i < 30; ++i) Frame(d);
  for (auto* v : {&scene, &nothing, &sceneCpu, &nothingCpu, &sceneMain, &nothingMain}) v->reserve(4096);
  long allocations = 0, frames = 0;
  int drawCalls = 0, triangles = 0, instances = 0;
  for (auto _ : state) {
    full->setEnabled(true);
    empty.setEnabled(false);
    long before = bench::HeapAllocations();
    scene.push_back(timed(sceneCpu, sceneMain));
    allocations += bench::HeapAllocations() - before;
    ++frames;
    drawCalls = d.renderer->stats().drawCalls;  // the scene frame's, not the empty one drawn next
    triangles = d.renderer->stats().triangles;
    instances = d.renderer->stats().instances;
    full->setEnabled(false);
    empty.setEnabled(true);
    nothing.push_back(timed(nothingCpu, nothingMain));
    state.SetIterationTime(scene.back() + nothing.back());
  }
  // Medians: a frame the machine stole time from does not move them.
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double s = median(scene), e = median(nothing);
  state.counters["scene_ms"] = s * 1000.0;
  state.counters["empty_ms"] = e * 1000.0;
  state.counters["ratio"] = s / e;
  double sc = median(sceneCpu), ec = median(nothingCpu);
  state.counters["scene_cpu_ms"] = sc * 1000.0;
  state.counters["empty_cpu_ms"] = ec * 1000.0;
  state.counters["cpu_ratio"] = sc / ec;
  // The calling thread's share: what the driver cannot spread over its workers (culling, batching and,
  // under the software rasteriser, vertex shading and binning).
  state.counters["scene_main_ms"] = median(sceneMain) * 1000.0;
  state.counters["empty_main_ms"] = median(nothingMain) * 1000.0;
  // Allocations through new in a scene frame (the enabling of the cameras included), after warm-up.
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max(frames, 1L));
  state.counters["draw_calls"] = drawCalls;
  state.counters["triangles"] = triangles;
  state.counters["instances"] = instances;
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderCheckFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TestTrackFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SceneToEmptyRatio, RenderCheck, std::string("RenderCheck"))
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_SceneToEmptyRatio, TestTrackRide, std::string("TestTrack"))
    ->ArgName("aa")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseManualTime();
