// BikeControl on the real physics world: gearbox and its delays, reverse, speed limits, engine speed and
// efficiency, nitro and the wheelie-power latch, roll hold, the airborne pull and the respawn.
#include <gtest/gtest.h>

#include "bike/bike_fixture.h"

namespace {

using engine::Vec3;

class BikeControlTest : public testing_support::BikeFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(SpawnBike(), nullptr);
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    StepSeconds(1.0);  // settle on the suspension
  }
  engine::WheelCollider& front() { return *bike().wheels[BikeControl::kFront].collider; }
  engine::WheelCollider& rear() { return *bike().wheels[BikeControl::kRear].collider; }
  // A new run with a settled bike, for each case of a table.
  void Fresh() {
    Restart();
    SetUp();
  }
  // Holds the gear where a test puts it: no automatic shift is accepted.
  void HoldGear(int gear) {
    bike().currentGear = gear;
    bike().shiftDelay = 1e9f;
  }
};

TEST_F(BikeControlTest, CreationBuildsTwoNamedWheelCollidersInTheCentrePlane) {
  ASSERT_TRUE(bike().wheels[0].collider && bike().wheels[1].collider);
  EXPECT_EQ(front().gameObject().name(), "WheelFrontWheelCollider");
  EXPECT_EQ(rear().gameObject().name(), "WheelBackWheelCollider");
  for (const WheelComponent& w : bike().wheels) {
    EXPECT_EQ(w.collider->transform().parent(), &bike().transform());
    EXPECT_EQ(w.collider->transform().localPosition().x, 0.0f);
    EXPECT_EQ(w.collider->radius, 0.3f);
    EXPECT_EQ(w.collider->suspensionDistance, 0.2f);
    EXPECT_EQ(w.collider->sidewaysFriction.asymptoteValue, 0.75f);
  }
  EXPECT_TRUE(bike().wheels[BikeControl::kRear].drive);
  EXPECT_FALSE(bike().wheels[BikeControl::kFront].drive);
  EXPECT_EQ(bike().wheels[BikeControl::kFront].maxSteer, 30.0f);
  EXPECT_FALSE(bike().NeutralGear);  // automatic bikes start in gear 0, not neutral
}

TEST_F(BikeControlTest, ThrottleFromStandstillShiftsToFirstAndTheNextShiftWaitsASecond) {
  ASSERT_EQ(bike().currentGear, 0);
  bike().accelFwd = 1.0f;
  StepPhysics();
  EXPECT_EQ(bike().currentGear, 1);
  float shiftedAt = engine::Time::timeSinceLevelLoad();
  EXPECT_NEAR(bike().shiftDelay, shiftedAt + 1.0f, 0.021f);
  bike().accelFwd = 0.0f;
  StepSeconds(0.9);
  bike().ShiftUp();
  EXPECT_EQ(bike().currentGear, 1) << "accepted inside the delay";
  StepSeconds(0.15);
  bike().ShiftUp();
  EXPECT_EQ(bike().currentGear, 2);
}

TEST_F(BikeControlTest, ManualGearboxRunsReverseNeutralFirstAndBack) {
  bike().bikeSetting.automaticGear = false;
  bike().NeutralGear = false;  // start in reverse
  struct Move {
    bool up;
    int gear;
    bool neutral;
  };
  const Move moves[] = {{true, 0, true},  {true, 1, false},  {true, 2, false}, {false, 1, false},
                        {false, 0, true}, {false, 0, false}, {false, 0, false}};
  for (const Move& m : moves) {
    bike().shiftDelay = 0.0f;
    m.up ? bike().ShiftUp() : bike().ShiftDown();
    EXPECT_EQ(bike().currentGear, m.gear);
    EXPECT_EQ(bike().NeutralGear, m.neutral);
  }
  // An up-shift holds further shifts for 1 s, a down-shift for 0.1 s.
  bike().shiftDelay = 0.0f;
  bike().ShiftUp();
  EXPECT_NEAR(bike().shiftDelay, engine::Time::timeSinceLevelLoad() + 1.0f, 1e-4f);
  bike().ShiftDown();
  EXPECT_TRUE(bike().NeutralGear) << "accepted inside the delay";
  bike().shiftDelay = 0.0f;
  bike().ShiftDown();
  EXPECT_FALSE(bike().NeutralGear);
  EXPECT_NEAR(bike().shiftDelay, engine::Time::timeSinceLevelLoad() + 0.1f, 1e-4f);
  // And the top gear is the end of the line.
  bike().currentGear = static_cast<int>(bike().bikeSetting.gears.size()) - 1;
  bike().shiftDelay = 0.0f;
  bike().ShiftUp();
  EXPECT_EQ(bike().currentGear, static_cast<int>(bike().bikeSetting.gears.size()) - 1);
}

TEST_F(BikeControlTest, BackPedalInFirstBrakesWhileMovingAndReversesFromAStop) {
  bike().currentGear = 1;
  // Moving: no shift, both wheels brake, no throttle wanted.
  SetSpeed(20.0f);
  bike().accelBack = -1.0f;
  StepPhysics();
  EXPECT_EQ(bike().currentGear, 1);
  EXPECT_EQ(front().brakeTorque, bike().bikeSetting.brakePower);
  EXPECT_EQ(rear().brakeTorque, bike().bikeSetting.brakePower);
  EXPECT_EQ(bike().wantedRPM, 0.0f);

  // Stopped: down to gear 0, the throttle's sign flips, no brakes, and the bike drives backwards.
  bike().accelBack = 0.0f;
  StepSeconds(3.0);
  ASSERT_LT(bike().speed, 1.0f);
  bike().shiftDelay = 0.0f;
  bike().accelBack = -1.0f;
  StepPhysics();
  EXPECT_EQ(bike().currentGear, 0);
  EXPECT_TRUE(bike().Backward);
  EXPECT_EQ(bike().accel, 1.0f);
  EXPECT_EQ(rear().brakeTorque, 0.0f);
  EXPECT_LT(rear().motorTorque, 0.0f);
  StepSeconds(2.0);
  EXPECT_LT(glm::dot(body().velocity(), bike().transform().forward()), -1.0f);
}

TEST_F(BikeControlTest, ForwardPedalWhileReversingShiftsUpOnlyWhenSlow) {
  struct Case {
    float speed;
    int gearAfter;
    bool braking;
  };
  const Case cases[] = {{3.0f, 1, false}, {20.0f, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Fresh();
    bike().currentGear = 0;
    bike().Backward = true;
    bike().shiftDelay = 0.0f;
    bike().accelFwd = 1.0f;
    SetSpeed(-c.speed);
    StepPhysics();
    EXPECT_EQ(bike().currentGear, c.gearAfter);
    if (c.braking) {
      EXPECT_EQ(bike().accel, -1.0f);
      EXPECT_EQ(front().brakeTorque, bike().bikeSetting.brakePower);
      EXPECT_EQ(rear().brakeTorque, bike().bikeSetting.brakePower);
    }
  }
}

TEST_F(BikeControlTest, DriveStopsAtTheSpeedLimitsWithTwoThousandOfBrake) {
  struct Case {
    int gear;
    float speed;
    bool driving;
  };
  const float forward = bike().bikeSetting.LimitForwardSpeed, backward = bike().bikeSetting.LimitBackwardSpeed;
  const Case cases[] = {
      {3, forward - 20.0f, true}, {3, forward + 5.0f, false},
      {0, backward - 10.0f, true}, {0, backward + 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gear " << c.gear << " speed " << c.speed);
    Fresh();
    HoldGear(c.gear);
    bike().Backward = false;
    bike().accelFwd = 1.0f;
    SetSpeed(c.speed);
    StepPhysics();
    if (c.driving) {
      EXPECT_NE(rear().motorTorque, 0.0f);
      EXPECT_EQ(rear().motorTorque < 0.0f, c.gear == 0) << "reverse drives backwards";
      EXPECT_EQ(rear().brakeTorque, 0.0f);
    } else {
      EXPECT_EQ(rear().motorTorque, 0.0f);
      EXPECT_EQ(rear().brakeTorque, 2000.0f);
    }
  }
}

TEST_F(BikeControlTest, MotorTorqueBuildsTowardsTenTimesTheDriveTorque) {
  HoldGear(2);
  bike().accelFwd = 1.0f;
  SetSpeed(30.0f);
  StepPhysics();
  float first = rear().motorTorque;
  ASSERT_GT(first, 0.0f);
  StepPhysics();
  // The second step adds the drive torque again to 0.9 of the first (the band may move a little).
  EXPECT_GT(rear().motorTorque, 1.5f * first);
  EXPECT_LT(rear().motorTorque, 2.0f * first);
}

TEST_F(BikeControlTest, EfficiencyBandsAndTheRevLimiter) {
  struct Band {
    float rpm;
    float efficiency;
  };
  const Band bands[] = {{0.0f, 0.6f}, {1900.0f, 1.0f}, {2249.0f, 1.0f}, {4000.0f, 0.36f}, {5500.0f, 0.05f}, {-50.0f, 0.6f}};
  for (const Band& b : bands) EXPECT_FLOAT_EQ(bike().Efficiency(b.rpm), b.efficiency) << b.rpm;

  struct Rev {
    float current, wheel, ratio, next;
  };
  const Rev revs[] = {
      {5400.0f, 5000.0f, 1.0f, 5380.0f},    // smoothed, under the limit
      {5500.0f, 6000.0f, 1.0f, 5200.0f},    // 5525 computed: the limiter drops it to 5200 at once
      {1000.0f, -400.0f, -10.0f, 1150.0f},  // reverse counts as speed
  };
  for (const Rev& r : revs) EXPECT_FLOAT_EQ(BikeControl::NextEngineSpeed(r.current, r.wheel, r.ratio), r.next);
}

TEST_F(BikeControlTest, WheeliePowerLatchesOffWhenTheReserveRunsDryAndBackOnPastTwenty) {
  HoldGear(3);
  bike().shift = true;
  bike().powerShift = 0.1f;
  SetSpeed(60.0f);
  StepPhysics();
  EXPECT_FALSE(bike().shifmotor) << "the pass that drained the reserve clears the latch";
  EXPECT_FALSE(bike().shifting);
  EXPECT_LT(bike().powerShift, 1.0f);
  // Still held: no wheelie power while the reserve refills, until it passes 20.
  int steps = 0;
  while (!bike().shifmotor && steps < 400) {
    SetSpeed(60.0f);
    StepPhysics();
    ++steps;
    if (!bike().shifmotor) {
      EXPECT_FALSE(bike().shifting);
    }
  }
  EXPECT_GT(bike().powerShift, 20.0f);
  // Both the nitro and the wheelie step refill dt x 5 in each of the two passes of a step.
  float perStep = 4.0f * engine::Time::fixedDeltaTime() * 5.0f;
  EXPECT_NEAR(steps, 20.0f / perStep, 2.0f);
  SetSpeed(60.0f);
  StepPhysics();
  EXPECT_TRUE(bike().shifting);
  EXPECT_EQ(bike().curTorque, bike().bikeSetting.shiftPower);
}

TEST_F(BikeControlTest, NitroOnAnEmptyReserveStillPushesOncePerStep) {
  // The same step twice, with and without nitro: the difference is the nitro's push.
  auto forwardSpeedAfterStep = [this](bool nitro, float reserve) {
    Fresh();
    HoldGear(3);
    bike().NosBool = nitro;
    bike().powerShift = reserve;
    SetSpeed(50.0f);
    StepPhysics();
    return glm::dot(body().velocity(), bike().transform().forward());
  };
  float plain = forwardSpeedAfterStep(false, 0.0f);
  float empty = forwardSpeedAfterStep(true, 0.0f);
  EXPECT_TRUE(bike().NosBool);
  // The rear pass drained what the front pass's wheelie step had put back, and its own refilled it again.
  EXPECT_FLOAT_EQ(bike().powerShift, engine::Time::fixedDeltaTime() * 5.0f);
  float full = forwardSpeedAfterStep(true, 100.0f);
  EXPECT_NEAR(empty - plain, 0.2f, 0.02f);
  EXPECT_NEAR(full - plain, 0.4f, 0.02f);
}

TEST_F(BikeControlTest, RollIsForcedToUprightOrUpsideDown) {
  struct Case {
    float roll, held;
  };
  const Case cases[] = {{80.0f, 0.0f}, {100.0f, 180.0f}, {260.0f, 180.0f}, {280.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    Fresh();
    body().setPosition(Vec3(-5000.0f, 20.0f, 0.0f));
    body().setRotation(engine::mathf::Euler(0.0f, 90.0f, c.roll));
    Step();
    StepPhysics();
    EXPECT_EQ(bike().flipRotate, c.held);
    float roll = bike().transform().eulerAngles().z;
    EXPECT_NEAR(engine::mathf::DeltaAngle(roll, c.held), 0.0f, 0.5f);
  }
}

TEST_F(BikeControlTest, BothWheelsInTheAirPullTheBikeDownWithTwentyThousand) {
  body().setPosition(Vec3(-5000.0f, 30.0f, 0.0f));
  body().setVelocity(Vec3(0.0f));
  StepPhysics();
  float before = body().velocity().y;
  StepPhysics();
  float after = body().velocity().y;
  float h = engine::Time::fixedDeltaTime();
  // Gravity plus 2 x 10000 N over the step, then the body's linear drag.
  float expected = before / (1.0f + h * body().drag) - (9.81f + 20000.0f / body().mass) * h;
  EXPECT_NEAR(after, expected, 0.01f);
  EXPECT_FALSE(bike().grounded);
  EXPECT_EQ(body().centerOfMass, Vec3(0.0f, 0.2f, 0.0f));
  EXPECT_EQ(body().angularDrag, 1.0f);
}

TEST_F(BikeControlTest, SetCurrentPositionLeavesTheBikeKinematicUntilGravityReturns) {
  auto* point = &world().CreateObject("Checkpoint");
  point->transform().setPosition(Vec3(-4900.0f, 2.0f, 3.0f));
  bike().SetCurrentPosition(point->transform());
  StepSeconds(1.0);
  EXPECT_TRUE(body().isKinematic);
  EXPECT_FALSE(body().useGravity);
  EXPECT_TRUE(bike().brake);
  EXPECT_NEAR(glm::length(bike().transform().position() - Vec3(-4900.0f, 2.0f, 3.0f)), 0.0f, 1e-4f);
  Vec3 e = bike().transform().eulerAngles();
  EXPECT_NEAR(e.y, 90.0f, 0.01f);
  bike().SetGravity(true);
  StepSeconds(1.0);
  EXPECT_FALSE(body().isKinematic);
  EXPECT_LT(bike().transform().position().y, 1.5f);
}

TEST_F(BikeControlTest, ACrashTurnsTheWheelsIntoSolidBodiesAndRidingTurnsThemBack) {
  auto* solidFront = bike().wheels[BikeControl::kFront].wheel->gameObject().GetComponent<engine::Collider>();
  auto* solidRear = bike().wheels[BikeControl::kRear].wheel->gameObject().GetComponent<engine::Collider>();
  ASSERT_TRUE(solidFront && solidRear);
  EXPECT_FALSE(solidFront->enabled());
  bike().crash = true;
  StepSeconds(2.0);
  EXPECT_TRUE(solidFront->enabled());
  EXPECT_TRUE(solidRear->enabled());
  EXPECT_EQ(solidRear->attachedRigidbody(), &body());
  EXPECT_FALSE(front().enabled());
  EXPECT_FALSE(front().isGrounded());
  // On its solid wheels and body the bike neither falls through the ground nor flies off.
  float y = bike().transform().position().y;
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 1.0f);
  EXPECT_EQ(bike().bikeSetting.MainBody->localRotation(), engine::mathf::Identity());

  bike().crash = false;
  StepSeconds(2.0);
  EXPECT_FALSE(solidFront->enabled());
  EXPECT_TRUE(front().enabled());
  EXPECT_TRUE(front().isGrounded());
  EXPECT_NEAR(bike().transform().position().y, 0.86f, 0.03f);
}

TEST_F(BikeControlTest, BrakeAndThrottleTogetherTakeRearGripAway) {
  HoldGear(1);
  bike().brake = true;
  bike().accelFwd = 1.0f;
  StepSeconds(1.0);
  EXPECT_GT(bike().slip, 1.2f);
  EXPECT_NEAR(rear().sidewaysFriction.stiffness, bike().bikeSetting.stiffness / bike().slip, 1e-5f);
  EXPECT_EQ(rear().brakeTorque, bike().bikeSetting.brakePower);
  EXPECT_EQ(bike().wantedRPM, 0.0f);
}

}  // namespace
