// Whole rides on the real physics world: at rest, flat out, landing a jump, and the same ride twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "bike/bike_fixture.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_stats.h"

namespace {

using engine::Vec3;

class BikeRideTest : public testing_support::BikeFixture {};

TEST_F(BikeRideTest, AtRestWithControlsOffTheBikeStaysWithinACentimetreForTenSeconds) {
  ASSERT_NE(SpawnBike(), nullptr);
  ASSERT_FALSE(bike().activeControl);
  // Waiting out the drop first keeps the settling travel out of the measurement, since the start
  // position is taken only afterwards.
  StepSeconds(1.0);  // the drop from the spawn height onto the suspension
  Vec3 start = bike().transform().position();
  float worst = 0.0f;
  for (int i = 0; i < 600; ++i) {
    Step();
    // Distance is taken from the start position in all directions, not from the previous frame, so
    // a slow creep adds up over the 600 frames instead of hiding in tiny steps.
    worst = std::max(worst, glm::length(bike().transform().position() - start));
  }
  EXPECT_LT(worst, 0.01f);
  EXPECT_TRUE(bike().grounded);
  for (const WheelComponent& w : bike().wheels) EXPECT_EQ(w.collider->brakeTorque, 3000.0f);
}

TEST_F(BikeRideTest, FullThrottleOnFlatGroundSettlesAtASteadyTopSpeedBelowTheLimit) {
  ASSERT_NE(SpawnBike(), nullptr);
  bike().controlMode = ControlMode::touch;
  bike().activeControl = true;
  bike().accelFwd = 1.0f;
  // The ground ends at x = 6000 and the bike starts at -5000, so the 80 s here and the 10 s
  // measured below have 11000 m to fit in: an average of about 122 m/s, or 330 on the speedometer.
  StepSeconds(80.0);
  float low = 1e9f, high = 0.0f, worstYaw = 0.0f, worstPitch = 0.0f, worstSide = 0.0f;
  for (int i = 0; i < 600; ++i) {
    Step();
    low = std::min(low, bike().speed);
    high = std::max(high, bike().speed);
    Vec3 e = bike().transform().eulerAngles();
    // The bike spawns at yaw 90, facing +X, so z is its sideways drift. DeltaAngle takes the short
    // way round: a pitch of 359.5 counts as 0.5 degrees off level.
    worstYaw = std::max(worstYaw, std::fabs(engine::mathf::DeltaAngle(e.y, 90.0f)));
    worstPitch = std::max(worstPitch, std::fabs(engine::mathf::DeltaAngle(e.x, 0.0f)));
    worstSide = std::max(worstSide, std::fabs(bike().transform().position().z));
  }
  EXPECT_LT(high, bike().bikeSetting.LimitForwardSpeed);
  EXPECT_GT(low, 100.0f);
  // The allowed spread scales with the speed: at a top reading of 200 the whole window must stay
  // within 2.
  EXPECT_LT(high - low, 0.01f * high) << "speed still changing or hunting";
  EXPECT_LT(worstYaw, 0.5f);
  EXPECT_LT(worstPitch, 1.0f);
  EXPECT_LT(worstSide, 0.5f);
  EXPECT_EQ(bike().currentGear, static_cast<int>(bike().bikeSetting.gears.size()) - 1);
}

TEST_F(BikeRideTest, LandingFromThreeMetresNeitherBouncesOffNorSinks) {
  ASSERT_NE(SpawnBike(), nullptr);
  StepSeconds(1.0);
  float rest = bike().transform().position().y;
  body().setPosition(bike().transform().position() + Vec3(0.0f, 3.0f, 0.0f));
  SetSpeed(40.0f);
  // Without these steps the wheels could still report their old contact, and the loop below would
  // take the first frame for the landing.
  StepPhysics(2);  // the wheels let go of the ground they stood on
  ASSERT_FALSE(bike().wheels[0].collider->isGrounded() || bike().wheels[1].collider->isGrounded());
  bool landed = false;
  float lowest = 1e9f, highestAfter = -1e9f;
  int airborneAfterLanding = 0;
  // A 3 m fall takes about 0.8 s, which leaves some three of these four seconds for the suspension
  // to settle.
  for (int i = 0; i < 240; ++i) {
    Step();
    bool down = bike().wheels[0].collider->isGrounded() || bike().wheels[1].collider->isGrounded();
    if (down && !landed) landed = true;
    // Frames before the first touch are skipped, or the height of the drop itself would count as a
    // bounce.
    if (!landed) continue;
    float y = bike().transform().position().y;
    lowest = std::min(lowest, y);
    highestAfter = std::max(highestAfter, y);
    // One wheel down is enough to count as landed; only a frame with both wheels off the ground
    // adds here.
    if (!down) ++airborneAfterLanding;
  }
  ASSERT_TRUE(landed);
  // Fully compressed the wheels hold the root at rest - travel/2 (the travel below the target position);
  // the body itself sits well above the ground even then.
  EXPECT_GT(lowest, rest - 0.12f) << "sank";
  EXPECT_LT(highestAfter, rest + 0.05f) << "bounced";
  EXPECT_EQ(airborneAfterLanding, 0);
  EXPECT_NEAR(bike().transform().position().y, rest, 0.02f);
  EXPECT_NEAR(engine::mathf::DeltaAngle(bike().transform().eulerAngles().x, 0.0f), 0.0f, 2.0f);
}

TEST_F(BikeRideTest, EveryBikeTemplateRidesAndEachHasItsOwnPace) {
  std::vector<float> speeds;
  for (const char* name : {"bikes/Bike0", "bikes/Bike1", "bikes/Bike2", "bikes/Bike3"}) {
    SCOPED_TRACE(name);
    // Each template gets a fresh start, so the speeds compare after the same 15 seconds from the
    // same spawn point.
    Restart();
    ASSERT_NE(SpawnBike(name), nullptr);
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    bike().accelFwd = 1.0f;
    StepSeconds(15.0);
    EXPECT_GT(bike().speed, 40.0f);
    EXPECT_TRUE(bike().grounded);
    EXPECT_EQ(bike().flipRotate, 0.0f);
    EXPECT_LT(std::fabs(bike().transform().position().z), 1.0f);
    speeds.push_back(bike().speed);
  }
  std::sort(speeds.begin(), speeds.end());
  // Sorting puts equal speeds side by side, where adjacent_find detects them. The comparison is
  // exact, so any difference at all passes.
  EXPECT_EQ(std::adjacent_find(speeds.begin(), speeds.end()), speeds.end()) << "two bikes ride the same";
}

// Ten seconds of the autopilot on the test track; the hash of where it ends.
std::string RideTestTrack(testing_support::BikeFixture& f, engine::Engine& engine, float throttle) {
  if (!engine.scenes().LoadSceneNow("TestTrack")) return "no track";
  auto bikes = engine.world().FindObjectsOfType<BikeControl>();
  if (bikes.empty()) return "no bike";
  // The throttle is set before any frame is stepped, so the whole ride runs at the value given.
  bikes.front()->gameObject().AddComponent<RideAutopilot>().throttle = throttle;
  engine.StepFrames(600);
  (void)f;
  return BikeStateHash(*bikes.front());
}

TEST_F(BikeRideTest, TheSameRideTwiceEndsInTheSameState) {
  std::string first = RideTestTrack(*this, engine(), 1.0f);
  Restart();
  std::string second = RideTestTrack(*this, engine(), 1.0f);
  Restart();
  // A ride at another throttle must end differently. This also catches a failed load: "no track"
  // three times would pass the equality check but not this one.
  std::string other = RideTestTrack(*this, engine(), 0.2f);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other) << "the hash does not see the ride";
}

}  // namespace
