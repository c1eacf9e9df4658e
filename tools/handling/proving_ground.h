// A bike from the shipped templates alone on a long flat road, stepped headless at the game's fixed step,
// and the handling figures a player feels: pace, top speed, braking, turning, and holding a line on nitro.
#pragma once

#include <memory>
#include <string>

class BikeControl;
namespace engine {
class Engine;
}

struct HandlingFigures {
  float zeroToHundred = -1.0f;       // s from rest to 100 on the speedometer; -1 when never reached
  float speedAt15 = 0.0f;            // speedometer after 15 s at full throttle
  float topSpeed = 0.0f;             // speedometer, the highest in 60 s at full throttle
  float timeToTop = 0.0f;            // s until within 2 % of topSpeed
  float rearSpinShare = 0.0f;        // share of the 0-100 run in which the rear tyre spins (slip > 0.3)
  int spinsUpToGear = 0;             // the highest gear in which the rear tyre spun at full throttle (0: never)
  float brakeFromHundred = -1.0f;    // m from 100 to a stop on the back pedal; -1 when it never stopped
  float turnRadiusAt60 = -1.0f;      // m, full steering lock held at about 60
  float nitroHeadingDrift = 0.0f;    // degrees, the worst heading change on a straight under nitro, no steering
};

class ProvingGround {
 public:
  explicit ProvingGround(const std::string& bikeTemplate);
  ~ProvingGround();

  HandlingFigures Measure();

  // One run from a fresh road, each.
  float ZeroToHundred(float* rearSpinShare);
  // Full throttle for 30 s from rest: the highest gear in which the rear tyre spins.
  int SpinsUpToGear();
  void TopSpeed(float* top, float* timeToTop, float* speedAt15);
  float BrakeFromHundred();
  float TurnRadiusAt60();
  float NitroHeadingDrift();

 private:
  void Reset();
  void Step(int physicsSteps = 1);
  // Full throttle until the speedometer shows at least `target`; false if it never does within `limit` s.
  bool RunUpTo(float target, float limit);
  BikeControl& bike();

  std::string template_;
  std::unique_ptr<engine::Engine> engine_;
  BikeControl* bike_ = nullptr;
};
