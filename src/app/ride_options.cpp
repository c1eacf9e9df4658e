// The --autopilot option, and the ride's figures in the --report line:
// distance (metres), top_speed (the bike's speed value), gear, crashed and state_hash (of the bike's final
// body state, equal for equal runs of the same build).
#include "app/command_line.h"
#include "app/program.h"
#include "bike/bike_control.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_stats.h"
#include "platform/physics_world.h"

namespace {

BikeControl* RiddenBike(engine::Engine& engine) {
  auto bikes = engine.world().FindObjectsOfType<BikeControl>();
  return bikes.empty() ? nullptr : bikes.front();
}

// A ride ends crashed when the rider came off, the bike ended upside down, or it fell off the world.
bool Crashed(BikeControl& bike) {
  return bike.crash || bike.flipRotate == 180.0f || bike.transform().position().y < -10.0f;
}

}  // namespace

void app::AddRideOptions(Program& program) {
  program.options.push_back({"--autopilot", false, "ride the bike: full throttle, steering along the track's heading"});
  program.setupHooks.push_back([](const app::Options& options, engine::Engine& engine) {
    bool autopilot = options.HasFlag("--autopilot");
    engine.scenes().OnSceneLoaded([autopilot, &engine](const engine::SceneInfo&) {
      BikeControl* bike = RiddenBike(engine);
      if (!bike) return;
      if (!bike->GetComponent<RideStats>()) bike->gameObject().AddComponent<RideStats>();
      if (autopilot && !bike->GetComponent<RideAutopilot>()) bike->gameObject().AddComponent<RideAutopilot>();
    });
  });
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    BikeControl* bike = RiddenBike(engine);
    if (!bike) return;
    RideStats* stats = bike->GetComponent<RideStats>();
    report["distance"] = stats ? stats->distance : 0.0;
    report["top_speed"] = stats ? stats->topSpeed : bike->speed;
    report["gear"] = bike->currentGear;
    report["crashed"] = Crashed(*bike);
    report["state_hash"] = BikeStateHash(*bike);
  });
}
