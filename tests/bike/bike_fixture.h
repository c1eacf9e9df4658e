// A bike from the real templates on long flat ground, with the real physics world, stepped headless.
#pragma once

#include <fstream>
#include <sstream>

#include "bike/bike_control.h"
#include "platform/physics_world.h"
#include "support/scene_fixture.h"

namespace testing_support {

class BikeFixture : public SceneFixture {
 protected:
  // The layer names the program reads at start-up, so templates naming layers load here too.
  BikeFixture() : SceneFixture(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json") {}

  // Flat ground and one bike facing +X (as rides place it), touch control, input on.
  BikeControl* SpawnBike(const std::string& templ = "bikes/Bike0", const std::string& overrides = "{}",
                         float height = 0.9f) {
    std::string json = R"({"objects":[
        {"name":"Ground","tag":"street","layer":"Track","position":[0,-0.5,0],
         "components":[{"type":"BoxCollider","size":[12000,1,400]}]},
        {"template":")" + templ + R"(","name":"Bike","position":[-5000,)" + std::to_string(height) +
                       R"(,0],"rotation":[0,90,0],"overrides":{"BikeControl":)" + overrides + "}}]}";
    auto roots = Load(json);
    if (roots.size() < 2) return nullptr;
    bike_ = roots[1]->GetComponent<BikeControl>();
    return bike_;
  }

  BikeControl& bike() { return *bike_; }
  engine::Rigidbody& body() { return *bike_->myRigidbody; }

  // Runs frames until exactly `steps` more physics steps have happened.
  void StepPhysics(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      double target = engine().clock().fixedTime() + engine().clock().fixedDeltaTime() * 0.5;
      while (engine().clock().fixedTime() < target) Step();
    }
  }

  // Sets the body moving along its heading at a speedometer value (negative: backwards).
  void SetSpeed(float speedValue) {
    body().setVelocity(bike().transform().forward() * (speedValue / BikeControl::kSpeedFactor));
  }

 private:
  BikeControl* bike_ = nullptr;
};

}  // namespace testing_support
