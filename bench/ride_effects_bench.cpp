// Whole frames of the test track with the bike's effects busy: engine layers, tyre sounds and particles,
// flames, and skid marks laid by hard braking slides, with the ring buffer full and wrapping. Counts the
// heap allocations of those frames after warm-up; the steady state should make none.
#include <benchmark/benchmark.h>

#include "heap_count.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "bike/bike_control.h"
#include "bike/skidmarks.h"
#include "platform/engine.h"

namespace {

constexpr int kCycle = 240;  // frames: 180 of throttle, then 60 of a braking slide with full lock (before the bumps)

struct Pose {
  engine::Vec3 position;
  engine::Quat rotation;
};

// One frame of the ride's input: throttle, or the brake with the bars turned. Each cycle
// starts again from the start line, so the bike stays on the track's flat run.
void Drive(BikeControl& bike, const Pose& start, int frame) {
  if (frame % kCycle == 0) {
    bike.myRigidbody->setPosition(start.position);
    bike.myRigidbody->setRotation(start.rotation);
    bike.myRigidbody->setVelocity(engine::Vec3(0.0f));
    bike.myRigidbody->setAngularVelocity(engine::Vec3(0.0f));
  }
  bool sliding = frame % kCycle >= 180;
  bike.accelFwd = sliding ? 0.0f : 1.0f;
  bike.accelBack = 0.0f;
  bike.brake = sliding;
  bike.steerAmount = sliding ? ((frame / kCycle) % 2 ? 1.0f : -1.0f) : 0.0f;
}

void BM_RideFrameWithEffects(benchmark::State& state) {
  // Layer names live in the Engine, so they are read once it exists; a run's subsystems come after them.
  auto engine = std::make_unique<engine::Engine>();
  app::PrepareGame(*engine);
  engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
  app::InstallSubsystems(*engine, {});
  engine->scenes().LoadSceneNow("TestTrack");
  auto bikes = engine->world().FindObjectsOfType<BikeControl>();
  auto marks = engine->world().FindObjectsOfType<Skidmarks>();
  if (bikes.empty() || marks.empty()) {
    state.SkipWithError("the test track needs its bike and its Skidmarks object");
    return;
  }
  BikeControl& bike = *bikes.front();
  Skidmarks& skid = *marks.front();
  bike.controlMode = ControlMode::touch;
  bike.activeControl = true;
  engine->StepFrames(2);  // Start
  const Pose start{bike.transform().position(), bike.transform().rotation()};
  int frame = 0;
  // Warm-up: until the ring buffer has wrapped and both wheels have made their surface objects.
  while ((skid.numMarks < 2 * skid.maxMarks || !bike.Particle[0] || !bike.Particle[1]) && frame < 200000) {
    Drive(bike, start, frame++);
    engine->StepFrames(1);
  }
  if (skid.numMarks < 2 * skid.maxMarks) {
    state.SkipWithError("the slides laid too few skid marks to fill the ring");
    return;
  }
  int marksBefore = skid.numMarks;
  long frames = 0;
  const long allocationsBefore = bench::HeapAllocations();
  for (auto _ : state) {
    Drive(bike, start, frame++);
    engine->StepFrames(1);
    ++frames;
  }
  const long allocations = bench::HeapAllocations() - allocationsBefore;
  state.counters["allocations_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["marks_added_per_frame"] = frames > 0 ? static_cast<double>(skid.numMarks - marksBefore) / static_cast<double>(frames) : 0.0;
  state.counters["live_segments"] = skid.liveSegments();
}

}  // namespace

BENCHMARK(BM_RideFrameWithEffects)->Iterations(3000);
