// The start of a ride in the shipped scenes: the stored level is the one switched on and announced, the bike
// spawns facing 90 degrees of yaw whatever the spawn point's rotation, and it ignores the rider until
// _timeReset has passed.
#include <gtest/gtest.h>

#include "bike/bike_camera.h"
#include "ride/itemlevel.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;
// Each test starts a ride through StartRide with a mode and a zero-based level index, then reads
// the outcome through the fixture's accessors and the Config and Manager globals. The first three
// check the state as StartRide leaves it and step no time of their own. The last one steps
// simulated time across the moment the controls come alive.
class RideStartTest : public RideFixture {};

TEST_F(RideStartTest, StoredStuntLevelTwoSwitchesOnTheThirdLevelAndAnnouncesIt) {
  StartRide(MODE::StuntMode, 2);
  ASSERT_EQ(levels().ListLevelStunt.size(), 8u);
  EXPECT_TRUE(levels().listLevel.empty()) << "the stunt scene fills only its own list";
  const auto& children = levels().transform().children();
  // The list position is the level index, so with index 2 stored the third child must be active
  // and each of its siblings inactive.
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i]->gameObject().activeSelf(), i == 2) << children[i]->gameObject().name();
  }
  ASSERT_TRUE(levels().itemLevelStunt);
  EXPECT_EQ(levels().itemLevelStunt->name(), "Level 3");
  EXPECT_EQ(Config::itemlevel.get(), levels().itemLevelStunt.get()) << "only the switched-on level registers";
  ASSERT_FALSE(events().empty());
  EXPECT_EQ(events().back().name, "Start_Level_Level 3 (Itemlevel)");
  // MaxlevelStuntMode is the last index, not a count: with 8 levels it has to be 7.
  EXPECT_EQ(Manager::instance->MaxlevelStuntMode + 1, static_cast<int>(levels().ListLevelStunt.size()));
}

TEST_F(RideStartTest, BikeSpawnsAtTheSpawnPointFacingNinetyDegreesOnARotatedSpawn) {
  StartRide(MODE::FreeMode, 3);
  engine::Transform& spawn = *levels().itemlevelFree->informationLevel.SpawnMotor;
  // A precondition for the yaw check below: if the spawn already faced 90 degrees, a bike that
  // merely copied its rotation would pass too. DeltaAngle takes the shorter way round, so a wrap
  // at 360 does not distort the difference.
  ASSERT_GT(std::abs(engine::mathf::DeltaAngle(spawn.eulerAngles().y, 90.0f)), 10.0f)
      << "this level's spawn point is turned away from the heading";
  EXPECT_NEAR(engine::mathf::DeltaAngle(bike().transform().eulerAngles().y, 90.0f), 0.0f, 0.5f);
  EXPECT_NEAR(bike().transform().eulerAngles().x, 0.0f, 0.5f);
  EXPECT_LT(glm::length(bike().transform().position() - spawn.position()), 0.5f);
  EXPECT_EQ(bike().controlMode, ControlMode::touch);
  EXPECT_EQ(Config::physicMotor->CurrentPosition.get(), &spawn) << "the spawn is the first respawn point";
  ASSERT_EQ(Config::gameplayManager->ListMotor.size(), 1u);
  EXPECT_EQ(Config::gameplayManager->ListMotor[0].get(), &bike());
}

TEST_F(RideStartTest, TheSelectedRiderIsSeatedLinkedToTheBikesPointsAndTheCameraFollowsTheBike) {
  StartRide(MODE::StuntMode, 0);
  GameplayManager& gameplay = *Config::gameplayManager;
  ASSERT_TRUE(gameplay.Char);
  ASSERT_TRUE(gameplay._CharacterRip);
  BikeAnimation& rider = *gameplay.Char;
  const auto& points = gameplay._CharacterRip->AllTranform;
  // The order of AllTranform is a contract: right hand, left hand, right foot, left foot, the
  // bike, then the event point. Reordering the list would attach the rider's limbs to the wrong
  // points.
  EXPECT_EQ(rider.IKPoints.rightHand.get(), points[0].get());
  EXPECT_EQ(rider.IKPoints.leftHand.get(), points[1].get());
  EXPECT_EQ(rider.IKPoints.rightFoot.get(), points[2].get());
  EXPECT_EQ(rider.IKPoints.leftFoot.get(), points[3].get());
  EXPECT_EQ(rider.myBike.get(), points[4].get());
  EXPECT_EQ(rider.eventPoint.get(), points[5].get());
  EXPECT_EQ(rider.BikeScript.get(), &bike());
  EXPECT_TRUE(rider.transform().IsChildOf(bike().transform())) << "he rides on the bike";
  ASSERT_EQ(gameplay.ListCharacter.size(), 1u);
  ASSERT_TRUE(Config::bikeCamera);
  EXPECT_EQ(Config::bikeCamera->target.get(), &bike().transform());
}

TEST_F(RideStartTest, ControlsStayDeadForTimeResetThenRespond) {
  StartRide(MODE::FreeMode, 0);
  const float timeReset = Config::gameplayManager->_timeReset;
  // The check 0.1 s before the end needs a lock long enough for full throttle to have shown some
  // movement.
  ASSERT_GT(timeReset, 0.5f);
  const engine::Vec3 start = bike().transform().position();
  // Set once and left alone, so the later movement comes from the lock ending and not from a new
  // input.
  bike().accelFwd = 1.0f;
  // The two steps bracket the end of the lock: for a _timeReset of 1 s they would look at 0.9 s
  // and 1.1 s.
  StepSeconds(timeReset - 0.1);
  EXPECT_FALSE(bike().activeControl);
  EXPECT_LT(std::abs(bike().transform().position().x - start.x), 0.05f) << "full throttle does nothing yet";
  StepSeconds(0.2);
  EXPECT_TRUE(bike().activeControl);
  StepSeconds(2.0);
  EXPECT_GT(bike().transform().position().x - start.x, 2.0f) << "the same throttle now drives the bike, along +X";
}

}  // namespace
