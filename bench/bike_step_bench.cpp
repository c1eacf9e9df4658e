// One physics step of the bike on the test track (controller, wheels, world), against the same step of
// Bullet's own two-wheel btRaycastVehicle on the same track in the same kind of world, so the cost of our
// wheel model reads as a ratio from one run.
#include <benchmark/benchmark.h>

#include "heap_count.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <fstream>
#include <memory>
#include <sstream>

#include "bike/bike_control.h"
#include "bike/ride_autopilot.h"
#include "platform/bullet/bullet_world.h"
#include "app/game_components.h"
#include "app/subsystems.h"
#include "platform/engine.h"
#include "platform/physics_world.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kStepsPerLap = 1500;  // 30 s of riding, then back to the start line

// One fixed step exactly as the tick runs it: the FixedUpdate pass, the physics step, the contacts.
void FixedStep(engine::Engine& engine, engine::PhysicsWorld& physics, double& now) {
  now += kStep;
  engine.clock().BeginFrame(kStep, now);
  while (engine.clock().TakeFixedStep()) {
    engine.world().FixedUpdatePass();
    physics.PhysicsStep(engine.clock().fixedDeltaTime());
    physics.DeliverContacts();
  }
  engine.clock().EndFixedSteps();
}

struct Track {
  Track() {
    engine = std::make_unique<engine::Engine>();
    app::PrepareGame(*engine);
    engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
    app::InstallSubsystems(*engine, {});
    engine->scenes().LoadSceneNow("TestTrack");
    physics = &engine::PhysicsWorld::Get();
  }
  std::unique_ptr<engine::Engine> engine;
  engine::PhysicsWorld* physics = nullptr;
  double now = 0.0;
};

void BM_BikeStep(benchmark::State& state) {
  Track track;
  auto bikes = track.engine->world().FindObjectsOfType<BikeControl>();
  if (bikes.empty()) {
    state.SkipWithError("no bike on the test track");
    return;
  }
  BikeControl& bike = *bikes.front();
  bike.gameObject().AddComponent<RideAutopilot>();
  track.engine->StepFrames(2);  // Start
  engine::Vec3 start = bike.transform().position();
  engine::Quat facing = bike.transform().rotation();
  for (int i = 0; i < 100; ++i) FixedStep(*track.engine, *track.physics, track.now);  // under way
  int steps = 0;
  double speedSum = 0.0;
  const long allocationsBefore = bench::HeapAllocations();
  for (auto _ : state) {
    FixedStep(*track.engine, *track.physics, track.now);
    speedSum += bike.speed;
    if (++steps % kStepsPerLap == 0) {
      state.PauseTiming();
      bike.myRigidbody->setPosition(start);
      bike.myRigidbody->setRotation(facing);
      bike.myRigidbody->setVelocity(engine::Vec3(0.0f));
      bike.myRigidbody->setAngularVelocity(engine::Vec3(0.0f));
      state.ResumeTiming();
    }
  }
  const long allocations = bench::HeapAllocations() - allocationsBefore;
  // Counted outside the laps' resets too, which teleport the bike (and may grow a contact list once).
  state.counters["allocations_per_step"] = steps > 0 ? static_cast<double>(allocations) / steps : 0.0;
  state.counters["mean_speed"] = steps > 0 ? speedSum / steps : 0.0;
}

// The vehicle's wheels cast through the same query our wheels use (exact against boxes: Bullet's own
// convex ray test loses a kilometre-long ground box), so both sides pay the same for their rays.
struct TrackRaycaster : btVehicleRaycaster {
  explicit TrackRaycaster(engine::PhysicsWorld& w) : physics(w) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    engine::RayQuery q;
    q.origin = engine::ToGlm(from);
    q.direction = engine::ToGlm(to - from);
    q.maxDistance = (to - from).length();
    engine::RaycastHit hit;
    if (!physics.Raycast(q, hit)) return nullptr;
    result.m_hitPointInWorld = engine::ToBt(hit.point);
    result.m_hitNormalInWorld = engine::ToBt(hit.normal);
    result.m_distFraction = hit.distance / q.maxDistance;
    return this;  // the vehicle only asks whether something was hit; it rides static ground
  }
  engine::PhysicsWorld& physics;
};

void BM_RaycastVehicleStep(benchmark::State& state) {
  Track track;
  // The same track, without our bike: Bullet's vehicle of the same size and weight rides it instead.
  for (BikeControl* b : track.engine->world().FindObjectsOfType<BikeControl>()) engine::Destroy(&b->gameObject());
  track.engine->StepFrames(1);
  btDiscreteDynamicsWorld& world = track.physics->impl().world;

  btBoxShape chassisShape(btVector3(0.18f, 0.225f, 0.6f));
  btCompoundShape compound;
  compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.55f, 0)), &chassisShape);
  const float mass = 500.0f;
  btVector3 inertia(110, 110, 25);
  btTransform startPose(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(0, 0.35f, 0));
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &compound, inertia);
  btRigidBody chassis(info);
  chassis.setWorldTransform(startPose);
  chassis.setActivationState(DISABLE_DEACTIVATION);
  chassis.setAngularFactor(btVector3(0, 1, 1));  // no roll about its heading (+X), as our bike's freeze
  world.addRigidBody(&chassis, 2, 1 | 2 | 4 | 8 | 16);

  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 35000.0f / 250.0f;
  tuning.m_suspensionCompression = 0.8f * 2.0f * std::sqrt(tuning.m_suspensionStiffness);
  tuning.m_suspensionDamping = tuning.m_suspensionCompression;
  tuning.m_maxSuspensionTravelCm = 20.0f;
  tuning.m_frictionSlip = 1.0f;
  TrackRaycaster raycaster(*track.physics);
  btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
  vehicle.setCoordinateSystem(0, 1, 2);
  btVector3 down(0, -1, 0), axle(-1, 0, 0);
  vehicle.addWheel(btVector3(0, 0.1f, 0.75f), down, axle, 0.2f, 0.3f, tuning, true);
  vehicle.addWheel(btVector3(0, 0.1f, -0.7f), down, axle, 0.2f, 0.3f, tuning, false);
  world.addAction(&vehicle);

  int steps = 0;
  double speedSum = 0.0;
  for (auto _ : state) {
    vehicle.applyEngineForce(1500.0f, 1);
    FixedStep(*track.engine, *track.physics, track.now);
    speedSum += std::fabs(vehicle.getCurrentSpeedKmHour()) / 3.6f * BikeControl::kSpeedFactor;
    if (++steps % kStepsPerLap == 0) {
      state.PauseTiming();
      chassis.setWorldTransform(startPose);
      chassis.setLinearVelocity(btVector3(0, 0, 0));
      chassis.setAngularVelocity(btVector3(0, 0, 0));
      state.ResumeTiming();
    }
  }
  state.counters["mean_speed"] = steps > 0 ? speedSum / steps : 0.0;
  world.removeAction(&vehicle);
  world.removeRigidBody(&chassis);
}

}  // namespace

BENCHMARK(BM_BikeStep);
BENCHMARK(BM_RaycastVehicleStep);
