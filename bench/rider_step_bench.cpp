// What the rider and the ride camera cost on top of the bike on the test track: per physics step, the
// frames' worth of work around it (the fixed step with every component's FixedUpdate, the world's step and
// contacts, then the frames' Update, LateUpdate and Animate: camera, dashboard, the rider's clips and IK),
// headless, for the bike alone, the bike with a seated rider and the camera, and the same with the rider
// thrown off as a ragdoll (up into the air, then landing and lying on the track until the next throw).
// Compare the three times from one run; on a machine shared with other work, alternate them and read the
// medians:
//   rider_step_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// Instruction counts do not care how loaded the machine is. Under valgrind each case runs a fixed two laps
// of 25 iterations (so the ragdoll spends the same share of them in the air every time) and only the
// timed loops are collected, so the collected instructions over 250 are one step's (callgrind's own call
// counts are not to be trusted with collection switched on and off):
//   valgrind --tool=callgrind --collect-atstart=no rider_step_bench --benchmark_filter=BM_BikeAlone
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <string>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MOTORBIKE_COLLECT_STEPS() CALLGRIND_TOGGLE_COLLECT
#define MOTORBIKE_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define MOTORBIKE_COLLECT_STEPS()
#define MOTORBIKE_UNDER_VALGRIND() false
#endif

#include "app/game_components.h"
#include "app/subsystems.h"
#include "bike/bike_animation.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_test_setup.h"
#include "platform/engine.h"
#include "platform/physics_world.h"
#include "platform/scenes.h"

namespace {

enum class Rider { None, Seated, Ragdoll };

struct Ride {
  explicit Ride(Rider rider) {
    engine = std::make_unique<engine::Engine>();
    app::PrepareGame(*engine);
    engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
    app::InstallSubsystems(*engine, {});
    // The test track's own bike and camera make way for the spawned ones.
    engine->scenes().LoadSceneNow("TestTrack");
    for (BikeControl* b : engine->world().FindObjectsOfType<BikeControl>()) engine::Destroy(&b->gameObject());
    if (engine::GameObject* cam = engine::GameObject::Find("Main Camera")) engine::Destroy(cam);
    engine->StepFrames(1);
    std::string riderTemplate = rider == Rider::None ? "null" : "\"riders/Rider0\"";
    std::string json = R"({"objects":[
        {"name":"Main Camera","components":[{"type":"Camera"})" +
                       std::string(rider == Rider::None ? "" : R"(,{"type":"BikeCamera"})") + R"(]},
        {"name":"Ride","position":[0,0.9,0],"components":[{"type":"RideTestSetup","bikeTemplate":"bikes/Bike0",
         "riderTemplate":)" + riderTemplate + R"(,"timeReset":0}]}]})";
    int scene = engine->world().activeScene().handle;
    auto roots = engine::BuildSceneObjects(engine->world(), engine::Json::parse(json), scene, "Bench.json");
    setup = roots.back()->GetComponent<RideTestSetup>();
    bike = setup->bike.get();
    bike->gameObject().AddComponent<RideAutopilot>();
    engine->StepFrames(60);
    start = bike->transform().position();
    facing = bike->transform().rotation();
  }

  // The rider off the bike and thrown upwards, held off for as long as the benchmark runs.
  void Throw() {
    BikeAnimation& a = *setup->rider;
    a.timer = 1e6f;
    a.DisableRagdoll(true);
    a.animator->setEnabled(false);
    bike->crash = true;
    a.transform().SetParent(nullptr, true);
    a.transform().setPosition(bike->transform().position() + engine::Vec3(0.0f, 1.5f, 0.0f));
    for (auto* b : a.gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
      b->setVelocity(engine::Vec3(8.0f, 6.0f, 0.0f));
  }

  std::unique_ptr<engine::Engine> engine;
  RideTestSetup* setup = nullptr;
  BikeControl* bike = nullptr;
  engine::Vec3 start{0.0f};
  engine::Quat facing{1.0f, 0.0f, 0.0f, 0.0f};
};

// Six 1/60 s frames hold five 0.02 s physics steps: one iteration is five steps and what frames do.
constexpr int kFrames = 6;
constexpr int kSteps = 5;
constexpr int kLap = 25;  // iterations: 2.5 s of riding, over the bumps and short of the ramps

void RunRide(benchmark::State& state, Rider rider) {
  Ride ride(rider);
  if (rider == Rider::Ragdoll) ride.Throw();
  int iterations = 0, crashedIterations = 0;
  for (auto _ : state) {
    MOTORBIKE_COLLECT_STEPS();
    ride.engine->StepFrames(kFrames);
    MOTORBIKE_COLLECT_STEPS();
    if (rider != Rider::Ragdoll && ride.bike->crash) ++crashedIterations;
    // Back to the start line before the ramps (and, for the ragdoll, up into the air again).
    if (++iterations % kLap == 0) {
      state.PauseTiming();
      ride.bike->myRigidbody->setPosition(ride.start);
      ride.bike->myRigidbody->setRotation(ride.facing);
      ride.bike->myRigidbody->setVelocity(engine::Vec3(0.0f));
      ride.bike->myRigidbody->setAngularVelocity(engine::Vec3(0.0f));
      if (rider == Rider::Ragdoll) ride.Throw();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  // A seated ride that threw its rider would be measuring the ragdoll; this says it did not.
  state.counters["crashed_share"] = iterations > 0 ? static_cast<double>(crashedIterations) / iterations : 0.0;
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BikeAlone(benchmark::State& state) { RunRide(state, Rider::None); }
void BM_BikeWithRiderAndCamera(benchmark::State& state) { RunRide(state, Rider::Seated); }
void BM_BikeWithRagdollInFlight(benchmark::State& state) { RunRide(state, Rider::Ragdoll); }

// Registered by hand so that a run under valgrind can hold every case to the same iterations.
const bool registered = [] {
  for (auto [name, run] : {std::pair{"BM_BikeAlone", &BM_BikeAlone},
                           std::pair{"BM_BikeWithRiderAndCamera", &BM_BikeWithRiderAndCamera},
                           std::pair{"BM_BikeWithRagdollInFlight", &BM_BikeWithRagdollInFlight}}) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMicrosecond);
    if (MOTORBIKE_UNDER_VALGRIND()) b->Iterations(2 * kLap);
  }
  return true;
}();

}  // namespace
