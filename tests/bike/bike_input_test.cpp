// Riding on the keyboard axes (simple mode), input held back while controls are off, and the effects seam
// being called where the controller's feedback belongs.
#include <gtest/gtest.h>

#include "bike/bike_fixture.h"
#include "platform/component_registry.h"
#include "platform/input.h"

namespace {

// Counts the feedback calls a bike makes.
class CountingEffects : public engine::Component, public BikeEffects {
 public:
  int gearChanges = 0, crashes = 0, engineSounds = 0, brakeLights = 0, onGround = 0, inAir = 0;
  void GearChanged(BikeControl&) override { ++gearChanges; }
  void Crashed(BikeControl&) override { ++crashes; }
  void EngineSound(BikeControl&) override { ++engineSounds; }
  void BrakeLights(BikeControl&) override { ++brakeLights; }
  void WheelOnGround(BikeControl&, int, const engine::WheelHit&) override { ++onGround; }
  void WheelInAir(BikeControl&, int) override { ++inAir; }
};

class BikeInputTest : public testing_support::BikeFixture {
 protected:
  BikeInputTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<CountingEffects>("CountingEffects", engine::NoFields);
    });
  }
  void SetUp() override {
    ASSERT_NE(SpawnBike("bikes/Bike0", R"({"activeControl": true})"), nullptr);
    StepSeconds(1.0);
  }
  engine::InputState& input() { return engine().input(); }
};

TEST_F(BikeInputTest, KeyboardAxesRideTheBikeInSimpleMode) {
  ASSERT_EQ(bike().controlMode, ControlMode::simple);
  input().SetAxisOverride("Vertical", 1.0f);
  StepSeconds(3.0);
  EXPECT_GT(bike().speed, 8.0f);
  EXPECT_GT(bike().currentGear, 0);
  input().SetAxisOverride("Horizontal", 1.0f);
  StepSeconds(1.0);
  EXPECT_NEAR(bike().steer, 1.0f, 1e-5f);
  // Steering right turns the bike right (its heading, from +X, swings towards -Z).
  EXPECT_GT(bike().transform().eulerAngles().y, 100.0f);
  input().SetKey(engine::Key::Space, true);
  input().SetKey(engine::Key::LeftShift, true);
  input().SetKey(engine::Key::RightControl, true);
  StepPhysics();
  EXPECT_TRUE(bike().brake);
  EXPECT_TRUE(bike().shift);
  EXPECT_TRUE(bike().NosBool);
  input().SetKey(engine::Key::Space, false);
  input().SetKey(engine::Key::LeftShift, false);
  input().SetKey(engine::Key::RightControl, false);
  StepPhysics();
  EXPECT_FALSE(bike().brake);
  EXPECT_FALSE(bike().shift);
}

TEST_F(BikeInputTest, WithControlsOffNothingTheRiderPressesReachesTheBike) {
  bike().activeControl = false;
  input().SetAxisOverride("Vertical", 1.0f);
  input().SetKey(engine::Key::Space, true);
  StepSeconds(2.0);
  EXPECT_EQ(bike().accel, 0.0f);
  EXPECT_FALSE(bike().brake);
  EXPECT_LT(bike().speed, 0.5f);
}

TEST_F(BikeInputTest, EffectsHearGearChangesTheEngineAndTheWheels) {
  // A fresh bike with the effects on it before its first frame, which is when it looks for them.
  Restart();
  ASSERT_NE(SpawnBike("bikes/Bike0", R"({"activeControl": true})"), nullptr);
  auto& effects = bike().gameObject().AddComponent<CountingEffects>();
  StepSeconds(0.5);
  int steps = effects.engineSounds;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(effects.brakeLights, steps);
  EXPECT_EQ(effects.onGround + effects.inAir, 2 * steps);
  input().SetAxisOverride("Vertical", 1.0f);
  StepPhysics();
  EXPECT_EQ(effects.gearChanges, 1);
  EXPECT_EQ(effects.crashes, 0);
}

}  // namespace
