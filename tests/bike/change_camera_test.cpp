// Slow-motion zones and the bike switcher, on a real bike with the ride camera.
#include <gtest/gtest.h>

#include <algorithm>

#include "bike/bike_switch.h"
#include "bike/camera_fixture.h"
#include "bike/change_camera.h"
#include "core/config.h"
#include "platform/shown_pose.h"
#include "platform/time.h"

namespace {

using engine::Vec3;

// Puts slow-motion zones into the scene that already holds the bike and the ride camera. Zone and
// camera meet through Config::changeCamera, and the zone also sets the global time scale, so the
// tests measure a zone's length on the real clock and convert it from game seconds.
class ChangeCameraTest : public testing_support::CameraFixture {
 protected:
  // The fields text is spliced in after a comma, so it must hold at least one JSON member and no
  // trailing comma. CameraPosition finds the viewpoint by the path name/View, which is why two
  // zones in one test get different names. Null means the scene data was refused, and AddObjects
  // has already recorded that failure.
  ChangeCamera* AddZone(const std::string& fields, const std::string& name = "Zone", float viewZ = 8.0f) {
    auto roots = AddObjects(R"({"objects":[{"name":")" + name + R"(","position":[-4990,1,0],"children":[
        {"name":"View","position":[-4985,4,)" + std::to_string(viewZ) + R"(]}],
        "components":[{"type":"ChangeCamera","CameraPosition":")" + name + R"(/View",)" + fields + "}]}]}");
    return roots.empty() ? nullptr : roots[0]->GetComponent<ChangeCamera>();
  }
};

// Zone times are game seconds: at a scale of 0.25, timeFollow 1 lasts 1 / 0.25 = 4 real seconds
// and the 0.5 flight takes 2. The checks at 3.9 and 4.1 seconds bracket the end.
TEST_F(ChangeCameraTest, AQuarterSpeedZoneOfOneGameSecondLastsFourRealSecondsThenGivesTheCameraBack) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  ChangeCamera* zone = AddZone(R"("timeFollow":1,"timeSlow":0.25,"timeChange":0.5)");
  ASSERT_NE(zone, nullptr);
  auto rider = AddObjects(R"({"objects":[{"name":"Rider","children":[{"name":"Mesh"},{"name":"Hips"}]}]})");
  rider[0]->transform().SetParent(&*bike().bikeSetting.MainBody, false);
  // SpawnBikeAndCamera passed no rider, so the camera is set up again with one to look at during
  // the zone.
  cam().SetupCamera(&bike().transform(), &rider[0]->transform());
  Step();
  EXPECT_EQ(Config::changeCamera.get(), zone);
  bike().accelFwd = 1.0f;
  StepSeconds(1.0);
  // Taken from the real clock, because the game clock slows down as soon as CameraSlow runs.
  double start = engine::Time::realtimeSinceStartup();
  zone->CameraSlow();
  EXPECT_EQ(engine::Time::timeScale(), 0.25f);

  Vec3 view = zone->CameraPosition->position();
  float narrowest = 90.0f;
  while (engine::Time::realtimeSinceStartup() - start < 3.9) {
    Step();
    narrowest = std::min(narrowest, cam().camera->fieldOfView);
    // The ride camera only turns; the zone owns position and field of view. Once the flight (0.5 game s,
    // 2 real s) is over, the camera looks straight at the rider.
    if (engine::Time::realtimeSinceStartup() - start < 2.2) continue;
    // A dot product above 0.99 allows about 8 degrees between the view direction and the rider.
    Vec3 toRider = glm::normalize(cam().BikerMan->position() - camTransform().position());
    ASSERT_GT(glm::dot(camTransform().forward(), toRider), 0.99f);
  }
  EXPECT_TRUE(zone->isSlow);
  EXPECT_LT(glm::length(camTransform().position() - view), 1e-3f) << "flown to the zone's viewpoint";
  // After 3.9 real seconds the tween has run 3.9 * 0.25 = 0.975 of its one game second, so the
  // view is close to 30 but has not reached it.
  EXPECT_LT(narrowest, 31.5f) << "a 1 s tween to 30 on the slowed clock";
  EXPECT_GT(narrowest, 30.0f);
  while (engine::Time::realtimeSinceStartup() - start < 4.1) Step();
  EXPECT_FALSE(zone->isSlow);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(zone->gameObject().activeSelf()) << "each zone plays once";
  StepSeconds(2.0);
  Vec3 pivot = engine::ShownPose::Position(bike().transform()) + Vec3(0.0f, cam().height, 0.0f);  // as drawn
  EXPECT_NEAR(glm::length(camTransform().position() - pivot), cam().distance, 0.05f) << "chase view again";
}

TEST_F(ChangeCameraTest, TheZoneTheBikeEntersIsTheOneTheRideCameraWatchesAndItPlaysOnce) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  ChangeCamera* first = AddZone(R"("timeFollow":1,"timeSlow":0.5,"timeChange":0.25)", "First", 8.0f);
  ChangeCamera* last = AddZone(R"("timeFollow":1,"timeSlow":0.5,"timeChange":0.25)", "Last", -8.0f);
  ASSERT_TRUE(first && last);
  auto rider = AddObjects(R"({"objects":[{"name":"Rider","children":[{"name":"Mesh"},{"name":"Hips"}]}]})");
  rider[0]->transform().SetParent(&*bike().bikeSetting.MainBody, false);
  cam().SetupCamera(&bike().transform(), &rider[0]->transform());
  Step();
  ASSERT_EQ(Config::changeCamera.get(), last) << "the last zone created registers";

  // The contact handler knows zones only by their contract; the body and both wheels may enter together.
  IColliderCamera& contract = *first;
  // Counting starts at this point in the log, so earlier lines cannot add to the one that is
  // expected.
  const size_t logBefore = device().logLines.size();
  contract.CameraSlow();
  // A second entry while the zone is running must change nothing, hence a single log line for two
  // calls.
  contract.CameraSlow();
  EXPECT_EQ(std::count(device().logLines.begin() + static_cast<long>(logBefore), device().logLines.end(),
                       std::string("Check Collider")), 1);
  // Entering a zone replaces the one that registered at creation.
  EXPECT_EQ(Config::changeCamera.get(), first);
  StepSeconds(1.0);  // the 0.25 game s flight is over after 0.5 s
  EXPECT_LT(glm::length(camTransform().position() - first->CameraPosition->position()), 1e-3f)
      << "the ride camera left the position to the running zone";
  // That makes 2.2 seconds in all, past the zone's end at 1 / 0.5 = 2 real seconds.
  StepSeconds(1.2);
  EXPECT_FALSE(first->isSlow);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(last->gameObject().activeSelf()) << "the zone not entered is still to come";
}

TEST_F(ChangeCameraTest, WithoutAZoneTheRideCameraTreatsSlowMotionAsNotRunning) {
  // The slot is static, so it is emptied explicitly before the camera first runs.
  Config::changeCamera = nullptr;
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  bike().accelFwd = 1.0f;
  StepSeconds(2.0);
  EXPECT_GT(cam().camera->fieldOfView, 61.0f);
  Vec3 pivot = engine::ShownPose::Position(bike().transform()) + Vec3(0.0f, cam().height, 0.0f);  // as drawn
  EXPECT_NEAR(glm::length(camTransform().position() - pivot), cam().distance, 1e-3f);
}

TEST_F(ChangeCameraTest, BikeSwitchGivesControlAndTheCameraToTheChosenBikeOnly) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  auto roots = AddObjects(R"({"objects":[
      {"template":"bikes/Bike1","name":"Other","position":[-5000,0.9,10],"rotation":[0,90,0]},
      {"name":"Switcher","components":[{"type":"BikeSwitch","Bikes":["Bike","Other"],"MyCamera":"Main Camera"}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  BikeControl& other = *roots[0]->GetComponent<BikeControl>();
  BikeSwitch& sw = *roots[1]->GetComponent<BikeSwitch>();
  // A value other than 0 makes the reset by the switch visible.
  cam().Switch = 2;
  // The index follows the order of the Bikes list: 0 is the fixture's bike, 1 is the one named
  // Other.
  sw.CurrentBikeActive(1);
  EXPECT_EQ(cam().target.get(), &other.transform());
  EXPECT_EQ(cam().Switch, 0);
  EXPECT_EQ(cam().cameraSwitchView, other.bikeSetting.cameraSwitchView);
  EXPECT_TRUE(other.activeControl);
  EXPECT_FALSE(bike().activeControl);
  // Switching back shows that the bike losing control is switched off in both directions.
  sw.CurrentBikeActive(0);
  EXPECT_TRUE(bike().activeControl);
  EXPECT_FALSE(other.activeControl);
  EXPECT_EQ(cam().target.get(), &bike().transform());
}

}  // namespace
