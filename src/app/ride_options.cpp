// The physics world for every run, the --autopilot option, and the ride's figures in the --report line:
// distance (metres), top_speed (the bike's speed value), gear, crashed and state_hash (of the bike's final
// body state, equal for equal runs of the same build).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/game_app.h"
#include "bike/bike_control.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_stats.h"
#include "platform/physics_world.h"

namespace {

BikeControl* RiddenBike(engine::Engine& engine) {
  auto bikes = engine.world().FindObjectsOfType<BikeControl>();
  return bikes.empty() ? nullptr : bikes.front();
}

// FNV-1a over the bytes of the values that make up where the bike is and how it moves.
std::string StateHash(BikeControl& bike) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  auto mix3 = [&mix](const engine::Vec3& v) {
    mix(v.x);
    mix(v.y);
    mix(v.z);
  };
  engine::Rigidbody& body = *bike.myRigidbody;
  mix3(body.position());
  engine::Quat q = body.rotation();
  mix(q.x);
  mix(q.y);
  mix(q.z);
  mix(q.w);
  mix3(body.velocity());
  mix3(body.angularVelocity());
  for (const WheelComponent& w : bike.wheels) mix(w.collider ? w.collider->rpm() : 0.0f);
  mix(bike.motorRPM);
  mix(static_cast<float>(bike.currentGear));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// A ride ends crashed when the rider came off, the bike ended upside down, or it fell off the world.
bool Crashed(BikeControl& bike) {
  return bike.crash || bike.flipRotate == 180.0f || bike.transform().position().y < -10.0f;
}

const bool registered = [] {
  app::AddExtraOption({"--autopilot", false, "ride the bike: full throttle, steering along the track's heading"});
  app::AddSetupHook([](const app::Options& options, engine::Engine& engine) {
    engine::PhysicsWorld::Get();
    bool autopilot = options.HasFlag("--autopilot");
    engine.scenes().OnSceneLoaded([autopilot, &engine](const engine::SceneInfo&) {
      BikeControl* bike = RiddenBike(engine);
      if (!bike) return;
      if (!bike->GetComponent<RideStats>()) bike->gameObject().AddComponent<RideStats>();
      if (autopilot && !bike->GetComponent<RideAutopilot>()) bike->gameObject().AddComponent<RideAutopilot>();
    });
  });
  app::AddReportContributor([](engine::Engine& engine, engine::Json& report) {
    BikeControl* bike = RiddenBike(engine);
    if (!bike) return;
    RideStats* stats = bike->GetComponent<RideStats>();
    report["distance"] = stats ? stats->distance : 0.0;
    report["top_speed"] = stats ? stats->topSpeed : bike->speed;
    report["gear"] = bike->currentGear;
    report["crashed"] = Crashed(*bike);
    report["state_hash"] = StateHash(*bike);
  });
  return true;
}();

}  // namespace
