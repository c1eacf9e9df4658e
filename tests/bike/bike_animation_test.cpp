// The rider on a real bike: seated with hands and feet pinned, the animator's parameters, the obstacle
// rule, crashes as a ragdoll and the re-seat, and the air attitude.
#include <gtest/gtest.h>

#include <algorithm>

#include "bike/rider_fixture.h"
#include "bike/ride_autopilot.h"
#include "core/config.h"

namespace {

using engine::AvatarIKGoal;
using engine::Vec3;

class BikeAnimationTest : public testing_support::RiderFixture {
 protected:
  // Freezes the bike's own controller, so its fields stay as a test sets them.
  void HoldBike() {
    riderBike().setEnabled(false);
    riderBike().SetGravity(false);
    StepPhysics(1);  // the controller's last rotation move is used up
  }

  // A wall square across the bike's heading, 1 m ahead of the rider's obstacle ray.
  engine::GameObject& WallAhead() {
    auto wall = AddObjects(R"({"objects":[{"name":"Wall","layer":"Track","components":[
        {"type":"BoxCollider","size":[3,3,0.2]}]}]})");
    wall[0]->transform().SetPositionAndRotation(
        rider().eventPoint->position() + riderBike().transform().forward() * 1.0f, riderBike().transform().rotation());
    return *wall[0];
  }
};

TEST_F(BikeAnimationTest, SeatedRiderHoldsTheGripsAndRestsOnThePegsAndRegistersHimself) {
  ASSERT_TRUE(SpawnRider());
  riderBike().accelFwd = 1.0f;
  StepSeconds(1.0);
  riderBike().NosBool = true;
  StepSeconds(3.0);
  ASSERT_GT(riderBike().speed, 30.0f);
  EXPECT_EQ(Config::bikeAnimation.get(), &rider());
  EXPECT_EQ(rider().transform().parent(), riderBike().bikeSetting.MainBody.get());
  EXPECT_FALSE(riderBike().crash);
  EXPECT_FALSE(RagdollLive());
  struct Limb {
    const char* bone;
    const engine::Ref<engine::Transform>& point;
  } limbs[] = {{"Armature/Root/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R", rider().IKPoints.rightHand},
               {"Armature/Root/Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L", rider().IKPoints.leftHand},
               {"Armature/Root/Hips/UpperLeg.R/LowerLeg.R/Foot.R", rider().IKPoints.rightFoot},
               {"Armature/Root/Hips/UpperLeg.L/LowerLeg.L/Foot.L", rider().IKPoints.leftFoot}};
  for (const Limb& l : limbs) {
    ASSERT_NE(Bone(l.bone), nullptr) << l.bone;
    EXPECT_LT(glm::length(Bone(l.bone)->position() - l.point->position()), 0.02f) << l.bone;
  }
  // Sitting on the seat, not in it: the riding clips hold the pelvis centre 0.11 m (+-0.01 of bob) above
  // the seat contact, which sits on the seat's marker.
  engine::Transform* seat = riderBike().bikeSetting.MainBody->Find("Seat");
  ASSERT_NE(seat, nullptr);
  EXPECT_NEAR(Bone("Armature/Root/Hips")->position().y - 0.11f, seat->position().y, 0.02f);
}

TEST_F(BikeAnimationTest, ParametersFollowTheBikeAndTheLeftFootComesOffThePegWhenSlowOrReversing) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  struct Case {
    float speed;
    int gear;
    bool backward;
    float wantSpeed;
    float leftHand, rightHand, rightFoot, leftFoot;
  } cases[] = {
      {40.0f, 2, false, 40.0f, 1, 1, 1, 1},  // riding: all four pinned
      {20.0f, 1, false, 20.0f, 1, 1, 1, 0},  // slow: the left foot goes down
      {3.0f, 0, true, -3.0f, 1, 0, 0, 0},    // reversing: only the left hand
      {3.0f, 0, false, 3.0f, 1, 1, 1, 0},    // gear 0 but not reversing yet
      {0.5f, 0, true, -0.5f, 1, 1, 1, 0},    // reversing slower than 1
  };
  for (const Case& c : cases) {
    riderBike().speed = c.speed;
    riderBike().currentGear = c.gear;
    riderBike().Backward = c.backward;
    StepPhysics(1);
    Step();
    EXPECT_FLOAT_EQ(animator().GetFloat("speed"), c.wantSpeed) << c.speed;
    EXPECT_EQ(animator().GetIKPositionWeight(AvatarIKGoal::LeftHand), c.leftHand) << c.speed;
    EXPECT_EQ(animator().GetIKPositionWeight(AvatarIKGoal::RightHand), c.rightHand) << c.speed;
    EXPECT_EQ(animator().GetIKPositionWeight(AvatarIKGoal::RightFoot), c.rightFoot) << c.speed;
    EXPECT_EQ(animator().GetIKPositionWeight(AvatarIKGoal::LeftFoot), c.leftFoot) << c.speed;
  }
}

// The street bike's rider tucks in; the cruiser's and the police bike's sit up as far as their bars let the
// hands stay on the grips.
TEST_F(BikeAnimationTest, OnACruiserOrThePoliceBikeTheRiderSitsUpWithHisHandsOnTheBars) {
  struct Case {
    const char* bike;
    float upright;
  } cases[] = {{"bikes/Bike0", 0.0f}, {"bikes/Bike3", 0.7f}, {"bikes/BikePolice", 0.5f}};
  float tuckedLean = 0.0f;
  for (const Case& c : cases) {
    ASSERT_TRUE(SpawnRider("", "riders/Rider0", c.bike)) << c.bike;
    riderBike().accelFwd = 1.0f;
    StepSeconds(1.0);
    riderBike().NosBool = true;
    StepSeconds(3.0);
    ASSERT_GT(riderBike().speed, 30.0f) << c.bike;
    EXPECT_FLOAT_EQ(animator().GetFloat("upright"), c.upright) << c.bike;
    EXPECT_FLOAT_EQ(animator().LayerWeight("RideUpright"), c.upright) << c.bike;
    // The back's lean from the bike's up, hips to head (degrees).
    Vec3 back = glm::normalize(Bone("Armature/Root/Hips/Spine/Chest/Neck/Head")->position() -
                               Bone("Armature/Root/Hips")->position());
    float lean = glm::degrees(std::acos(std::clamp(glm::dot(back, riderBike().transform().up()), -1.0f, 1.0f)));
    if (c.upright == 0.0f) tuckedLean = lean;
    else EXPECT_LT(lean, tuckedLean - 10.0f) << c.bike << ": sits up";
    EXPECT_LT(glm::length(Bone("Armature/Root/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R")->position() -
                          rider().IKPoints.rightHand->position()), 0.02f) << c.bike << ": hands on the bars";
  }
}

TEST_F(BikeAnimationTest, GroundedParameterHoldsForAFifthOfASecondInTheAir) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  riderBike().grounded = false;
  StepPhysics(5);  // 0.1 s
  EXPECT_TRUE(animator().GetBool("grounded"));
  StepPhysics(4);
  EXPECT_TRUE(animator().GetBool("grounded"));
  StepPhysics(1);  // 0.2 s
  EXPECT_FALSE(animator().GetBool("grounded"));
  riderBike().grounded = true;
  StepPhysics(1);
  EXPECT_TRUE(animator().GetBool("grounded"));
}

TEST_F(BikeAnimationTest, SteeringReachesTheAnimationOnlyAboveFiftyOnTheGround) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  riderBike().steer = 0.8f;
  riderBike().speed = 60.0f;
  StepPhysics(1);
  EXPECT_FLOAT_EQ(animator().GetFloat("right"), 0.8f);
  riderBike().speed = 50.0f;
  StepPhysics(1);
  EXPECT_NEAR(animator().GetFloat("right"), 0.8f - 0.2f, 1e-5f) << "eases back at 10 per second";
}

// A wall just ahead of the event point, or a part of the bike itself there.
TEST_F(BikeAnimationTest, ObstacleThrowsTheRiderOnlyStrictlyAboveFiftyAndNeverForTheBikesOwnParts) {
  struct Case {
    float speed;
    bool onBike;
    bool thrown;
  } cases[] = {{50.0f, false, false}, {50.01f, false, true}, {120.0f, true, false}, {20.0f, false, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SpawnRider());
    StepSeconds(0.5);
    HoldBike();
    engine::GameObject& wall = WallAhead();
    if (c.onBike) wall.transform().SetParent(&riderBike().transform(), true);
    riderBike().speed = c.speed;
    StepPhysics(2);
    EXPECT_EQ(riderBike().crash, c.thrown) << c.speed << " on bike " << c.onBike;
    EXPECT_EQ(rider().transform().parent() == nullptr, c.thrown) << c.speed;
    EXPECT_EQ(RagdollLive(), c.thrown) << c.speed;
    EXPECT_EQ(animator().enabled(), !c.thrown) << c.speed;
    engine::Destroy(&wall);
  }
}

// The obstacle test runs every step, so a crashed bike still ploughing into something at speed keeps the
// rider off: the rest time starts again. The bike's momentum is handed over once, as he leaves it; a
// second hit must not snap his flying limbs back to the bike's velocity.
TEST_F(BikeAnimationTest, ASecondObstacleHitRestartsTheRestTimeWithoutResettingTheFlyingLimbs) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  WallAhead();
  riderBike().speed = 60.0f;
  StepPhysics(1);
  ASSERT_TRUE(RagdollLive());
  const Vec3 flung(0.0f, 5.0f, 0.0f);  // m/s; the held bike itself stands still
  for (auto* b : RagdollBodies()) b->setVelocity(flung);
  StepSeconds(0.1);
  riderBike().speed = 60.0f;
  StepPhysics(1);
  EXPECT_FLOAT_EQ(rider().timer, rider().RestTime) << "the second hit restarts the rest time";
  float slowest = 1e9f;
  for (auto* b : RagdollBodies()) slowest = std::min(slowest, b->velocity().y);
  EXPECT_GT(slowest, 2.0f) << "a limb was given the bike's velocity again";
}

TEST_F(BikeAnimationTest, RidingIntoAWallAtSpeedThrowsTheRiderAsARagdollAndReSeatsHimFiveSecondsLater) {
  ASSERT_TRUE(SpawnRider(R"({"name":"Wall","layer":"Track","position":[-20,2,0],
      "components":[{"type":"BoxCollider","size":[1,4,20]}]},)"));
  riderBike().gameObject().AddComponent<RideAutopilot>();
  float topSpeed = 0.0f;
  int steps = 0;
  while (!riderBike().crash && steps++ < 60 * 30) {
    Step();
    if (steps == 60) riderBike().NosBool = true;
    topSpeed = std::max(topSpeed, riderBike().speed);
  }
  ASSERT_TRUE(riderBike().crash) << "top speed " << topSpeed;
  EXPECT_GT(topSpeed, 50.0f);
  EXPECT_EQ(rider().transform().parent(), nullptr);
  EXPECT_TRUE(RagdollLive());
  EXPECT_FALSE(animator().enabled());
  EXPECT_FLOAT_EQ(rider().timer, rider().RestTime);

  // In flight: the limbs stay joined, move, and never pass into the ground or through the wall; the ride
  // camera watches the pelvis the ragdoll carries, not the spot the rider left.
  engine::Transform& hips = *Bone("Armature/Root/Hips");
  ASSERT_NE(Config::bikeCamera.get(), nullptr);
  EXPECT_EQ(Config::bikeCamera->BikerMan.get(), &hips);
  Vec3 thrownAt = hips.position();
  float lowest = 1e9f, farthest = -1e9f, worstStretch = 0.0f, settledStretch = 0.0f;
  engine::Transform& upper = *Bone("Armature/Root/Hips/UpperLeg.R");
  engine::Transform& lower = *Bone("Armature/Root/Hips/UpperLeg.R/LowerLeg.R");
  float thigh = glm::length(lower.position() - upper.position());
  for (int i = 0; i < 60 * 4; ++i) {
    Step();
    for (auto* b : RagdollBodies()) {
      lowest = std::min(lowest, b->transform().position().y);
      farthest = std::max(farthest, b->transform().position().x);
    }
    float stretch = std::fabs(glm::length(lower.position() - upper.position()) - thigh);
    worstStretch = std::max(worstStretch, stretch);
    if (i >= 60 * 3) settledStretch = std::max(settledStretch, stretch);
  }
  EXPECT_GT(glm::length(hips.position() - thrownAt), 0.5f);
  EXPECT_GT(lowest, -0.05f) << "a limb sank into the ground";
  // The wall is 1 m thick; on impact a joint may dent into it by a few centimetres, never pass it.
  EXPECT_LT(farthest, -20.5f + 0.15f) << "a limb went through the wall";
  EXPECT_LT(worstStretch, 0.1f) << "the knee came apart on impact";
  EXPECT_LT(settledStretch, 0.04f) << "the knee did not close again";
  EXPECT_TRUE(riderBike().crash);

  StepSeconds(1.2);
  EXPECT_FALSE(riderBike().crash);
  EXPECT_EQ(rider().transform().parent(), riderBike().bikeSetting.MainBody.get());
  EXPECT_FALSE(RagdollLive());
  EXPECT_TRUE(animator().enabled());
  EXPECT_LT(glm::length(rider().transform().localPosition() - rider().myPosition), 1e-5f);
  StepSeconds(0.5);
  EXPECT_LT(glm::length(Bone("Armature/Root/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R")->position() -
                        rider().IKPoints.rightHand->position()), 0.03f) << "hands back on the bars";
}

// The lowest point of any of the rider's limb shapes, in world space (m).
float LowestLimb(BikeAnimation& rider) {
  float lowest = 1e9f;
  for (auto* c : rider.gameObject().GetComponentsInChildren<engine::Collider>(true)) {
    using Kind = engine::Collider::Shape::Kind;
    engine::Collider::Shape s = c->shape();
    engine::Quat q = c->transform().rotation();
    Vec3 axes[3] = {q * Vec3(1, 0, 0), q * Vec3(0, 1, 0), q * Vec3(0, 0, 1)};
    float reach = s.radius;  // how far the shape reaches below its centre
    if (s.kind == Kind::Box) {
      reach = 0.0f;
      for (int i = 0; i < 3; ++i) reach += std::fabs(axes[i].y) * 0.5f * s.size[i];
    } else if (s.kind == Kind::Capsule) {
      reach += std::fabs(axes[s.direction].y) * std::max(0.0f, 0.5f * s.height - s.radius);
    }
    lowest = std::min(lowest, c->transform().TransformPoint(s.center).y - reach);
  }
  return lowest;
}

TEST_F(BikeAnimationTest, ABikeLandingOnItsBackThrowsTheRiderAndNoLimbSinksIntoTheGround) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  // On its back high in the air (the top of a loop, a flip): nothing to meet, so he stays on.
  engine::Transform& bike = riderBike().transform();
  engine::Quat onItsBack = engine::mathf::AngleAxis(180.0f, bike.forward()) * bike.rotation();
  bike.SetPositionAndRotation(bike.position() + Vec3(0.0f, 2.5f, 0.0f), onItsBack);
  StepSeconds(0.5);
  ASSERT_FALSE(riderBike().crash) << "thrown with nothing below";
  EXPECT_EQ(rider().transform().parent(), riderBike().bikeSetting.MainBody.get());

  // Dropped: the first limb to reach the ground throws him, and none ever goes through it.
  riderBike().SetGravity(true);
  float lowest = 1e9f;
  int steps = 0;
  while (!riderBike().crash && steps++ < 120) {
    Step();
    if (!riderBike().crash) lowest = std::min(lowest, LowestLimb(rider()));
  }
  ASSERT_TRUE(riderBike().crash) << "still seated, lowest limb at " << lowest;
  EXPECT_TRUE(RagdollLive());
  EXPECT_FALSE(animator().enabled());
  EXPECT_EQ(rider().transform().parent(), nullptr);
  EXPECT_GT(lowest, -0.15f) << "sank into the ground before he was thrown";
  // The ground gives under a limb that strikes it by at most a few centimetres, and pushes it back out.
  float lowestThrown = 1e9f, lowestSettled = 1e9f;
  for (int i = 0; i < 60 * 3; ++i) {
    Step();
    lowestThrown = std::min(lowestThrown, LowestLimb(rider()));
    if (i >= 60 * 2) lowestSettled = std::min(lowestSettled, LowestLimb(rider()));
  }
  EXPECT_GT(lowestThrown, -0.08f) << "a thrown limb passed into the ground";
  EXPECT_GT(lowestSettled, -0.03f) << "a limb rests inside the ground";
  EXPECT_TRUE(riderBike().crash);
}

TEST_F(BikeAnimationTest, ADeadZoneCrashLeavesTheRiderParentedButSimulatedAndReSeatsHimAfterRestTime) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  // What a dead zone does.
  rider().timer = rider().RestTime;
  rider().DisableRagdoll(true);
  rider().animator->setEnabled(false);
  riderBike().crash = true;
  StepSeconds(1.0);
  EXPECT_EQ(rider().transform().parent(), riderBike().bikeSetting.MainBody.get());
  EXPECT_TRUE(RagdollLive());
  EXPECT_TRUE(riderBike().crash);
  StepSeconds(3.9);
  EXPECT_TRUE(riderBike().crash);
  StepSeconds(0.2);
  EXPECT_FALSE(riderBike().crash);
  EXPECT_FALSE(RagdollLive());
}

TEST_F(BikeAnimationTest, InTheAirTheBikeTurnsSlowlyTowardsTheGroundOnTheGroundItIsLeftAlone) {
  ASSERT_TRUE(SpawnRider());
  StepSeconds(0.5);
  HoldBike();
  engine::Rigidbody& bikeBody = *riderBike().myRigidbody;
  engine::Quat tilted = engine::mathf::Euler(-30.0f, 90.0f, 0.0f);
  riderBike().transform().setRotation(tilted);
  riderBike().grounded = true;
  StepPhysics(1);
  EXPECT_LT(engine::mathf::Angle(bikeBody.rotation(), tilted), 1e-3f) << "grounded: untouched";
  riderBike().grounded = false;
  float before = engine::mathf::Angle(bikeBody.rotation(), engine::mathf::Euler(0.0f, 90.0f, 0.0f));
  StepPhysics(20);
  float after = engine::mathf::Angle(bikeBody.rotation(), engine::mathf::Euler(0.0f, 90.0f, 0.0f));
  EXPECT_LT(after, before - 0.5f) << "levels towards the flat ground";
  EXPECT_GT(after, before - 10.0f) << "slowly";
}

TEST_F(BikeAnimationTest, EachRiderTemplateSeatsWithItsRagdoll) {
  for (const char* t : {"riders/Rider0", "riders/Rider1", "riders/Rider2"}) {
    ASSERT_TRUE(SpawnRider("", t)) << t;
    StepSeconds(0.5);
    EXPECT_GE(RagdollBodies().size(), 11u) << t;
    EXPECT_FALSE(RagdollLive()) << t;
    EXPECT_EQ(rider().transform().parent(), riderBike().bikeSetting.MainBody.get()) << t;
  }
}

}  // namespace
