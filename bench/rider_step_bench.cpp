// What the rider and the ride camera cost on top of the bike on the test track: per physics step, the
// frames' worth of work around it (the fixed step with every component's FixedUpdate, the world's step and
// contacts, then the frames' Update, LateUpdate and Animate: camera, dashboard, the rider's clips and IK),
// headless, for the bike alone, the bike with a seated rider and the camera, and the same with the rider
// thrown off as a ragdoll (up into the air, then landing and lying on the track until the next throw), and
// a ragdoll in flight only: thrown from high above a bike that rides on, so that neither a landing nor the
// crashed bike's own tumbling is counted in it.
// Compare the three times from one run; on a machine shared with other work, alternate them and read the
// medians:
//   rider_step_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// Instruction counts do not care how loaded the machine is. Under valgrind each case runs a fixed two laps
// of 25 iterations (so the ragdoll spends the same share of them in the air every time) and only the
// timed loops are collected, so the collected instructions over 250 are one step's (callgrind's own call
// counts are not to be trusted with collection switched on and off):
//   valgrind --tool=callgrind --collect-atstart=no rider_step_bench --benchmark_filter=BM_BikeAlone
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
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

enum class Rider { None, Seated, Ragdoll, RagdollInAir };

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
    // The ride camera as the ride scenes set it: its line of sight kept clear of the scenery, a ray a frame.
    const std::string camera =
        R"(,{"type":"BikeCamera","lineOfSightMask":)" + std::to_string(engine::layers::Mask({"Scenery"})) + "}";
    std::string json = R"({"objects":[
        {"name":"Main Camera","components":[{"type":"Camera"})" +
                       (rider == Rider::None ? std::string() : camera) + R"(]},
        {"name":"Ride","position":[0,0.9,0],"components":[{"type":"RideTestSetup","bikeTemplate":"bikes/Bike0",
         "riderTemplate":)" + riderTemplate + R"(,"timeReset":0}]}]})";
    int scene = engine->world().activeScene().handle;
    auto roots = engine::BuildSceneObjects(engine->world(), engine::Json::parse(json), scene, "Bench.json");
    setup = roots.back()->GetComponent<RideTestSetup>();
    bike = setup->bike.get();
    bike->gameObject().AddComponent<RideAutopilot>();
    engine->StepFrames(60);
    if (setup->rider) limbs = setup->rider->gameObject().GetComponentsInChildren<engine::Rigidbody>(true);
    start = bike->transform().position();
    facing = bike->transform().rotation();
  }

  // The rider off the bike and thrown upwards from `height` m above it, held off for as long as the
  // benchmark runs. A crashed bike falls over and tumbles; one that is not rides on under the autopilot.
  void Throw(float height, bool crashBike) {
    BikeAnimation& a = *setup->rider;
    a.timer = 1e6f;
    a.DisableRagdoll(true);
    a.animator->setEnabled(false);
    bike->crash = crashBike;
    a.transform().SetParent(nullptr, true);
    a.transform().setPosition(bike->transform().position() + engine::Vec3(0.0f, height, 0.0f));
    for (auto* b : a.gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
      b->setVelocity(engine::Vec3(8.0f, 6.0f, 0.0f));
  }

  // Thrown as above, then every limb lifted by the same `height` m, so that he starts whole and high
  // above the track. (Moving his root does not move limbs that are already simulated.)
  void ThrowFromHigh(float height) {
    Throw(0.0f, false);
    for (auto* b : limbs)
      b->setPosition(b->position() + engine::Vec3(0.0f, height, 0.0f));
  }

  float RiderHeight() const {
    float lowest = 1e9f;
    for (auto* b : limbs)
      lowest = std::min(lowest, b->position().y - bike->transform().position().y);
    return lowest;
  }

  std::unique_ptr<engine::Engine> engine;
  RideTestSetup* setup = nullptr;
  std::vector<engine::Rigidbody*> limbs;  // the rider's, none without one
  BikeControl* bike = nullptr;
  engine::Vec3 start{0.0f};
  engine::Quat facing{1.0f, 0.0f, 0.0f, 0.0f};
};

// Six 1/60 s frames hold five 0.02 s physics steps: one iteration is five steps and what frames do.
constexpr int kFrames = 6;
constexpr int kSteps = 5;
constexpr int kLap = 25;  // iterations: 2.5 s of riding, over the bumps and short of the ramps

// Thrown from 20 m up at 6 m/s upwards, a lap's 2.5 s end with him still about 4 m above the bike.
void Throw(Ride& ride, Rider rider) {
  if (rider == Rider::Ragdoll) ride.Throw(1.5f, true);
  if (rider == Rider::RagdollInAir) ride.ThrowFromHigh(20.0f);
}

void RunRide(benchmark::State& state, Rider rider) {
  Ride ride(rider == Rider::RagdollInAir ? Rider::Ragdoll : rider);
  Throw(ride, rider);
  int iterations = 0, crashedIterations = 0;
  float lowest = 1e9f;  // m, the rider's lowest limb above the bike at the end of an iteration
  for (auto _ : state) {
    MOTORBIKE_COLLECT_STEPS();
    ride.engine->StepFrames(kFrames);
    MOTORBIKE_COLLECT_STEPS();
    if (rider != Rider::Ragdoll && ride.bike->crash) ++crashedIterations;
    if (rider == Rider::RagdollInAir) lowest = std::min(lowest, ride.RiderHeight());
    // Back to the start line before the ramps (and, for the ragdoll, up into the air again).
    if (++iterations % kLap == 0) {
      state.PauseTiming();
      ride.bike->myRigidbody->setPosition(ride.start);
      ride.bike->myRigidbody->setRotation(ride.facing);
      ride.bike->myRigidbody->setVelocity(engine::Vec3(0.0f));
      ride.bike->myRigidbody->setAngularVelocity(engine::Vec3(0.0f));
      Throw(ride, rider);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  // A rider in the air only who came down near the track would be measuring his contacts too.
  if (rider == Rider::RagdollInAir) state.counters["rider_lowest_m"] = lowest;
  // A seated ride that threw its rider would be measuring the ragdoll, and a ride under a rider in the air
  // that crashed would be measuring the bike tumbling; this says neither did.
  state.counters["crashed_share"] = iterations > 0 ? static_cast<double>(crashedIterations) / iterations : 0.0;
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BikeAlone(benchmark::State& state) { RunRide(state, Rider::None); }
void BM_BikeWithRiderAndCamera(benchmark::State& state) { RunRide(state, Rider::Seated); }
void BM_BikeWithRagdollInFlight(benchmark::State& state) { RunRide(state, Rider::Ragdoll); }
void BM_BikeWithRagdollInAir(benchmark::State& state) { RunRide(state, Rider::RagdollInAir); }

// Registered by hand so that a run under valgrind can hold every case to the same iterations.
const bool registered = [] {
  for (auto [name, run] : {std::pair{"BM_BikeAlone", &BM_BikeAlone},
                           std::pair{"BM_BikeWithRiderAndCamera", &BM_BikeWithRiderAndCamera},
                           std::pair{"BM_BikeWithRagdollInFlight", &BM_BikeWithRagdollInFlight},
                           std::pair{"BM_BikeWithRagdollInAir", &BM_BikeWithRagdollInAir}}) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMicrosecond);
    if (MOTORBIKE_UNDER_VALGRIND()) b->Iterations(2 * kLap);
  }
  return true;
}();

}  // namespace
