/*
 * Measures one bike's handling by driving it headless along a straight road and reading its speed,
 * heading and position after each physics step. Each measurement rebuilds the engine and scene
 * through Reset, sets the bike's control fields directly, then advances time with Step. No run
 * therefore inherits speed, gear or heading from the one before. The bike pointer belongs to the
 * current engine's world and is replaced at every Reset.
 */
#include "proving_ground.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "bike/bike_control.h"
#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/physics_world.h"
#include "platform/scenes.h"

namespace {

// Seconds per physics step, so a loop bound written as n * 50 lasts n seconds.
constexpr float kStep = 0.02f;

// The box's top lies at y = 0, and from x = -5000 the bike has 11000 m of road ahead. The template
// name goes into the JSON unescaped.
std::string RoadScene(const std::string& templ) {
  // The road runs along +X, as a ride places its bike (yaw 90).
  return R"({"objects":[
      {"name":"Ground","tag":"street","layer":"Track","position":[0,-0.5,0],
       "components":[{"type":"BoxCollider","size":[12000,1,400]}]},
      {"template":")" +
         templ + R"(","name":"Bike","position":[-5000,0.9,0],"rotation":[0,90,0]}]})";
}

float Heading(BikeControl& bike) { return bike.transform().eulerAngles().y; }

}  // namespace

ProvingGround::ProvingGround(const std::string& bikeTemplate) : template_(bikeTemplate) { Reset(); }

// Defined here because unique_ptr needs the complete Engine type to delete it, and the header only
// forward-declares it.
ProvingGround::~ProvingGround() = default;

BikeControl& ProvingGround::bike() { return *bike_; }

void ProvingGround::Reset() {
  // Destroys the old engine first; assignment alone would construct the new one while the old
  // still lived.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>();
  app::PrepareGame(*engine_);
  // The layer names before the physics world reads its layer rules, as the program does.
  engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
  app::InstallSubsystems(*engine_, {});
  int handle = engine_->world().CreateScene("ProvingGround", -1);
  engine_->world().SetActiveScene(handle);
  auto roots = engine::BuildSceneObjects(engine_->world(), engine::Json::parse(RoadScene(template_)), handle,
                                         "ProvingGround.json");
  // Index 1 is the bike because RoadScene lists the ground first.
  bike_ = roots.at(1)->GetComponent<BikeControl>();
  if (!bike_) throw std::runtime_error(template_ + " has no BikeControl");
  Step(50);  // settle onto the suspension
  bike().controlMode = ControlMode::touch;
  bike().activeControl = true;
}

void ProvingGround::Step(int physicsSteps) {
  auto& clock = engine_->clock();
  for (int i = 0; i < physicsSteps; ++i) {
    // Aiming half a step ahead absorbs rounding: from 1.00 the target is 1.01, so the loop ends at
    // 1.02.
    double target = clock.fixedTime() + kStep * 0.5;
    while (clock.fixedTime() < target) engine_->StepFrames(1);
  }
}

// Leaves the throttle fully open on return, so a caller that wants to coast or brake must release
// it.
bool ProvingGround::RunUpTo(float target, float limit) {
  bike().accelFwd = 1.0f;
  for (float t = 0.0f; t < limit; t += kStep) {
    if (bike().speed >= target) return true;
    Step();
  }
  return bike().speed >= target;
}

// The spin share is written even when 100 is never reached, then covering the whole 60 s.
float ProvingGround::ZeroToHundred(float* rearSpinShare) {
  Reset();
  bike().accelFwd = 1.0f;
  int steps = 0, spinning = 0;
  for (; steps < 60 * 50; ++steps) {
    if (bike().speed >= 100.0f) break;
    Step();
    engine::WheelHit hit;
    if (bike().wheels[BikeControl::kRear].collider->GetGroundHit(hit) && hit.forwardSlip > 0.3f) ++spinning;
  }
  if (rearSpinShare) *rearSpinShare = steps > 0 ? static_cast<float>(spinning) / steps : 0.0f;
  return bike().speed >= 100.0f ? steps * kStep : -1.0f;
}

void ProvingGround::TopSpeed(float* top, float* timeToTop, float* speedAt15) {
  Reset();
  bike().accelFwd = 1.0f;
  std::vector<float> trace;
  for (int i = 0; i < 60 * 50; ++i) {
    Step();
    trace.push_back(bike().speed);
  }
  *top = *std::max_element(trace.begin(), trace.end());
  *speedAt15 = trace[15 * 50 - 1];
  // Entry 0 is recorded after one step, hence the + 1 below: index 499 means 10 s.
  size_t first = std::find_if(trace.begin(), trace.end(), [&](float s) { return s >= 0.98f * *top; }) - trace.begin();
  *timeToTop = (first + 1) * kStep;
}

float ProvingGround::BrakeFromHundred() {
  Reset();
  if (!RunUpTo(100.0f, 60.0f)) return -1.0f;
  // RunUpTo left the throttle open, so it is closed before braking.
  bike().accelFwd = 0.0f;
  bike().accelBack = -1.0f;
  engine::Vec3 start = bike().transform().position();
  for (int i = 0; i < 30 * 50; ++i) {
    Step();
    if (bike().speed < 1.0f) return glm::length(bike().transform().position() - start);
  }
  return -1.0f;
}

float ProvingGround::TurnRadiusAt60() {
  Reset();
  if (!RunUpTo(60.0f, 60.0f)) return -1.0f;
  bike().steerAmount = 1.0f;
  // Hold the speed near 60 with the throttle while the lock is held, then read radius = v / yaw rate.
  float lastHeading = Heading(bike());
  float yawSum = 0.0f, speedSum = 0.0f;
  int samples = 0;
  for (int i = 0; i < 12 * 50; ++i) {
    bike().accelFwd = bike().speed < 60.0f ? 1.0f : 0.0f;
    Step();
    float heading = Heading(bike());
    // The first 4 s let the turn settle; the remaining 8 s give 400 samples.
    if (i >= 4 * 50) {
      // DeltaAngle handles the wrap, so 359 to 1 degrees counts as 2.
      yawSum += std::fabs(engine::mathf::DeltaAngle(lastHeading, heading));
      speedSum += bike().speed / BikeControl::kSpeedFactor;
      ++samples;
    }
    lastHeading = heading;
  }
  if (samples == 0 || yawSum <= 0.0f) return -1.0f;
  float yawRate = yawSum * engine::mathf::kDeg2Rad / (samples * kStep);  // rad/s
  // For example, 16 m/s at 0.5 rad/s gives 32 m.
  return (speedSum / samples) / yawRate;
}

float ProvingGround::NitroHeadingDrift() {
  Reset();
  // 360 marks a failed run-up, since a measured drift cannot exceed 180.
  if (!RunUpTo(60.0f, 60.0f)) return 360.0f;
  float start = Heading(bike());
  float worst = 0.0f;
  bike().NosBool = true;
  for (int i = 0; i < 10 * 50; ++i) {
    bike().NosBool = true;  // held: the controller clears it when the reserve or gear says no
    Step();
    worst = std::max(worst, std::fabs(engine::mathf::DeltaAngle(start, Heading(bike()))));
  }
  return worst;
}

int ProvingGround::SpinsUpToGear() {
  Reset();
  bike().accelFwd = 1.0f;
  int highest = 0;
  for (int i = 0; i < 30 * 50; ++i) {
    Step();
    engine::WheelHit hit;
    // Slip counts only while the rear wheel touches the ground.
    if (bike().wheels[BikeControl::kRear].collider->GetGroundHit(hit) && hit.forwardSlip > 0.3f)
      highest = std::max(highest, bike().currentGear);
  }
  return highest;
}

HandlingFigures ProvingGround::Measure() {
  HandlingFigures f;
  f.zeroToHundred = ZeroToHundred(&f.rearSpinShare);
  f.spinsUpToGear = SpinsUpToGear();
  TopSpeed(&f.topSpeed, &f.timeToTop, &f.speedAt15);
  f.brakeFromHundred = BrakeFromHundred();
  f.turnRadiusAt60 = TurnRadiusAt60();
  f.nitroHeadingDrift = NitroHeadingDrift();
  return f;
}

