// What the best ride's ghost costs a ride, headless: a shipped replay ridden with its own ghost alongside
// (kept by an untimed first ride into a scratch data folder) against the same ride with the ghost switched
// off; both keep their own poses each step, as every ride does. Reports how many times faster than real
// time each went and the heap allocations per frame once the ride is under way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "core/config.h"
#include "core/game_configration.h"
#include "heap_count.h"
#include "replayed_ride.h"
#include "platform/engine.h"
#include "platform/physics_world.h"
#include "platform/prefs.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/ghost_ride.h"
#include "ride/ghost_store.h"
#include "ride/ride_session.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"

namespace {

const std::string kAssets = MOTORBIKE_ASSET_DIR;

struct Ride {
  double wall = 0.0;       // seconds
  long allocations = 0;    // after the first two seconds
  int countedFrames = 0;
  bool finished = false;
  bool ghost = false;
};

// One ride of the tape in a fresh Engine whose store holds the ghost's end (empty for the first ride).
Ride RideOnce(const RideTape& tape, const std::string& folder, std::string& ghostEnd, bool ghostShown) {
  engine::Engine engine;
  const MODE mode = tape.mode == "free" ? MODE::FreeMode : MODE::StuntMode;
  const std::string endKey = GhostStore::EndKey(mode, tape.level - 1);
  RideTape played = tape;
  std::size_t position = 0;
  Ride ride;
  const bool loaded = bench::OpenReplayedRide(engine, played, position, [&] {
    RideSession::Of(engine).ghostFolder = folder;
    if (!ghostEnd.empty()) engine::Prefs::SetString(endKey, ghostEnd);
    GhostRide::SetShownSetting(ghostShown);
  });
  if (!loaded) return ride;
  const int frames = static_cast<int>(static_cast<double>(tape.steps.size()) * tape.fixedStep * 60.0);
  const auto start = std::chrono::steady_clock::now();
  engine.StepFrames(120);
  const long before = bench::HeapAllocations();
  engine.StepFrames(frames - 120);
  ride.allocations = bench::HeapAllocations() - before;
  ride.countedFrames = frames - 120;
  ride.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ride.finished = Config::finishZone && Config::finishZone->Win;
  if (engine::GameObject* gameplay = engine::GameObject::Find("Gameplay"))
    if (GhostRide* ghost = gameplay->GetComponent<GhostRide>()) ride.ghost = ghost->hasGhost();
  ghostEnd = engine::Prefs::GetString(endKey);
  return ride;
}

void BM_RideWithGhost(benchmark::State& state, const std::string& replay, bool ghostShown) {
  RideTape tape;
  std::string error;
  if (!tape.Load(kAssets + "/replays/" + replay + ".json", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto folder = std::filesystem::temp_directory_path() / ("ghost_ride_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string ghostEnd;
  const Ride first = RideOnce(tape, folder.string(), ghostEnd, ghostShown);
  if (!first.finished || ghostEnd.empty()) {
    std::filesystem::remove_all(folder);
    state.SkipWithError("the first ride did not finish and keep its ghost");
    return;
  }
  double wall = 0.0, game = 0.0;
  long allocations = 0, frames = 0;
  bool ghost = true;
  for (auto _ : state) {
    const Ride ride = RideOnce(tape, folder.string(), ghostEnd, ghostShown);
    wall += ride.wall;
    game += static_cast<double>(ride.countedFrames + 120) / 60.0;
    allocations += ride.allocations;
    frames += ride.countedFrames;
    ghost = ghost && ride.ghost;
  }
  std::filesystem::remove_all(folder);
  state.counters["x_real_time"] = game / wall;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["ghost_loaded"] = ghost ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK_CAPTURE(BM_RideWithGhost, free_2_ghost_shown, std::string("free_2"), true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RideWithGhost, free_2_ghost_hidden, std::string("free_2"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RideWithGhost, stunt_7_ghost_shown, std::string("stunt_7"), true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RideWithGhost, stunt_7_ghost_hidden, std::string("stunt_7"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
