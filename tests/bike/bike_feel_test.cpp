// What a rider feels, checked against numbers worked out by hand rather than the controller's own constants:
// the speedometer, the lean and wheelie as drawn, the gearbox going down, the roll hold, the touch steering
// rate, the tyre curves, and the shipped bikes' pace, brakes and line on nitro.
#include <gtest/gtest.h>

#include "bike/bike_fixture.h"
#include "proving_ground.h"

namespace {

using engine::Vec3;

class BikeFeelTest : public testing_support::BikeFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(SpawnBike(), nullptr);
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    StepSeconds(1.0);
  }
  engine::Transform& body() { return *bike().bikeSetting.MainBody; }
  // Holds the bike on a straight at a speedometer value (2.7 per m/s), whatever the tyres do.
  void Cruise(float speedValue) {
    Vec3 heading = bike().transform().forward();
    BikeFixture::body().setVelocity(glm::normalize(Vec3(heading.x, 0.0f, heading.z)) * (speedValue / 2.7f));
  }
};

TEST_F(BikeFeelTest, TheSpeedometerShowsTwoPointSevenPerMetrePerSecond) {
  // 10 m/s along the heading reads 27, not 36 (km/h).
  BikeFixture::body().setVelocity(bike().transform().forward() * 10.0f);
  StepPhysics(1);
  EXPECT_NEAR(bike().speed, 27.0f, 1.0f);
}

TEST_F(BikeFeelTest, TheDrawnBodyLeansIntoTheTurnByTheSteeringAndTheSpeed) {
  // Full right steering: 30 degrees of lock times a lean factor of 1.5 is 45 degrees at 100 and above, half of
  // it at 50; the top of the body tips to the bike's right.
  struct Case {
    float speed, lean;
  };
  for (Case c : {Case{100.0f, 45.0f}, Case{50.0f, 22.5f}}) {
    SCOPED_TRACE(c.speed);
    bike().steer = 1.0f;
    bike().steerAmount = 1.0f;
    for (int i = 0; i < 180; ++i) {
      Cruise(c.speed);
      Step();
    }
    Vec3 up = body().up();
    Vec3 right = bike().transform().right();
    float tilt = engine::mathf::kRad2Deg * std::asin(glm::dot(up, right));
    EXPECT_NEAR(tilt, c.lean, 2.0f);
  }
}

TEST_F(BikeFeelTest, AWheelieLiftsTheFrontOfTheDrawnBody) {
  bike().currentGear = 3;
  bike().shiftDelay = 1e9f;
  bike().shift = true;
  for (int i = 0; i < 30; ++i) {
    Cruise(60.0f);
    Step();
  }
  ASSERT_GT(bike().Wheelie, 5.0f);
  EXPECT_GT(body().forward().y, 0.08f) << "the nose must rise, not dip";
}

TEST_F(BikeFeelTest, TheAutomaticGearboxShiftsDownAsTheBikeSlows) {
  bike().accelFwd = 1.0f;
  StepSeconds(12.0);
  int top = bike().currentGear;
  ASSERT_GE(top, 3);
  bike().accelFwd = 0.0f;
  bike().accelBack = -1.0f;
  StepSeconds(8.0);
  EXPECT_LE(bike().currentGear, 1) << "from gear " << top;
}

TEST_F(BikeFeelTest, TheBodyNeverRollsAboutItsLengthWhileRiding) {
  BikeFixture::body().setAngularVelocity(bike().transform().forward() * 3.0f);
  StepPhysics(1);
  Vec3 w = BikeFixture::body().angularVelocity();
  EXPECT_NEAR(glm::dot(w, bike().transform().forward()), 0.0f, 1e-3f);
}

TEST_F(BikeFeelTest, TouchSteeringMovesSevenHundredthsAPhysicsStep) {
  bike().steerAmount = 1.0f;
  StepPhysics(5);
  EXPECT_NEAR(bike().steer, 0.35f, 0.011f);
}

TEST_F(BikeFeelTest, ALockedWheelSlidesOnTheForwardCurveNotTheSidewaysOne) {
  // Both wheels locked on a straight: the forward curve's tail (0.5 of the load) decides the deceleration,
  // about 4.9 m/s2 at stiffness 1, where the sideways curve's tail would give 7.4.
  Restart();
  ASSERT_NE(SpawnBike("bikes/Bike0", R"({"bikeSetting":{"stiffness":1,"brakePower":100000}})"), nullptr);
  bike().controlMode = ControlMode::touch;
  bike().activeControl = true;
  StepSeconds(1.0);
  BikeFixture::body().setVelocity(bike().transform().forward() * 20.0f);
  bike().slip = 1.0f;
  bike().accelBack = -1.0f;
  StepPhysics(5);
  float v0 = glm::length(BikeFixture::body().velocity());
  StepPhysics(25);
  float v1 = glm::length(BikeFixture::body().velocity());
  float decel = (v0 - v1) / 0.5f;
  EXPECT_GT(decel, 4.3f);
  EXPECT_LT(decel, 6.2f);
}

// The shipped bikes on the proving ground the handling table uses.
TEST(ShippedBikesTest, PaceBrakesTurningAndNitroFeelLikeAMotorbike) {
  float defaultPace = 0.0f;
  for (const char* name : {"bikes/Bike0", "bikes/Bike1", "bikes/Bike2", "bikes/Bike3"}) {
    SCOPED_TRACE(name);
    ProvingGround ground(name);
    HandlingFigures f = ground.Measure();
    EXPECT_GE(f.zeroToHundred, 4.0f);
    EXPECT_LE(f.zeroToHundred, 8.0f);
    EXPECT_LE(f.timeToTop, 25.0f);
    EXPECT_LE(f.spinsUpToGear, 2) << "the rear tyre spins in the higher gears";
    EXPECT_GT(f.brakeFromHundred, 0.0f);
    EXPECT_LT(f.brakeFromHundred, 40.0f);
    EXPECT_GT(f.turnRadiusAt60, 0.0f);
    EXPECT_LT(f.nitroHeadingDrift, 3.0f) << "spins round on a straight under nitro";
    if (std::string(name) == "bikes/Bike0") defaultPace = f.zeroToHundred;
    if (std::string(name) == "bikes/Bike1") {
      EXPECT_LT(f.zeroToHundred, defaultPace) << "the strongest bike is slower";
    }
  }
}

}  // namespace
