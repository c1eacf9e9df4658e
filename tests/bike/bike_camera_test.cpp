// The ride camera on a real bike: view cycle, reset cool-down, dashboard, field of view, line of sight,
// crash view, and the controls that reach the bike through its handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bike/camera_fixture.h"
#include "bike/police_lights.h"
#include "platform/shown_pose.h"

namespace {

using engine::Key;
using engine::Vec3;

class BikeCameraTest : public testing_support::CameraFixture {};

float YawOf(const engine::Transform& t) { return t.eulerAngles().y; }

TEST_F(BikeCameraTest, KeyCCyclesChaseThenEachViewpointThenChaseAndTheViewSitsOnTheViewpoint) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  ASSERT_EQ(cam().cameraSwitchView.size(), 2u);
  Step();
  EXPECT_EQ(cam().Switch, 0);
  int expected[] = {1, 2, 0, 1};
  for (int want : expected) {
    Tap(Key::C);
    EXPECT_EQ(cam().Switch, want);
    if (want >= 1) {
      // Where the viewpoint is drawn: it rides on the bike, between the bike's physics steps.
      Vec3 view = engine::ShownPose::Position(*cam().cameraSwitchView[static_cast<size_t>(want - 1)]);
      EXPECT_LT(glm::length(camTransform().position() - view), 1e-3f) << "viewpoint " << want - 1;
    }
  }
}

TEST_F(BikeCameraTest, ChaseViewSitsDistanceBehindAndHeightAboveTheBikeUnlessSomethingOnTheMaskIsInTheWay) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  StepSeconds(3.0);
  // Around the bike as it is drawn, which may be up to one physics step behind its simulated pose.
  Vec3 pivot = engine::ShownPose::Position(bike().transform()) + Vec3(0.0f, cam().height, 0.0f);
  EXPECT_NEAR(glm::length(camTransform().position() - pivot), cam().distance, 1e-3f);
  EXPECT_NEAR(engine::mathf::DeltaAngle(YawOf(camTransform()), YawOf(bike().transform())), 0.0f, 1.0f);
  EXPECT_LT(camTransform().position().x, bike().transform().position().x) << "behind a bike facing +x";

  // A wall 3 m behind the bike on the Track layer: only counted once the mask takes the layer in.
  AddObjects(R"({"objects":[{"name":"Wall","layer":"Track","position":[-5003,1,0],
                 "components":[{"type":"BoxCollider","size":[0.2,6,6]}]}]})");
  Step(2);
  EXPECT_NEAR(glm::length(camTransform().position() - pivot), cam().distance, 1e-2f);
  cam().lineOfSightMask = 1 << engine::layers::NameToLayer("Track");
  Step(2);
  float d = glm::length(camTransform().position() - pivot);
  EXPECT_LT(d, cam().distance - 0.5f);
  EXPECT_GT(camTransform().position().x, -5003.0f) << "in front of the wall";
}

// The chase view rides with the bike as drawn: its 50 Hz steps under 60 Hz frames (and fewer still in slow
// motion) would make a camera on the simulated pose stand still on some frames and jump on others.
TEST_F(BikeCameraTest, ChaseViewMovesEvenlyEveryFrameAtFullSpeedAndInSlowMotion) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  bike().accelFwd = 1.0f;
  StepSeconds(6.0);
  for (auto [timeScale, frames] : {std::pair{1.0f, 60}, {0.25f, 120}}) {
    engine::Time::setTimeScale(timeScale);
    std::vector<float> moved;
    float last = camTransform().position().x;
    for (int i = 0; i < frames; ++i) {
      Step();
      moved.push_back(camTransform().position().x - last);
      last = camTransform().position().x;
    }
    float mean = 0.0f;
    for (float m : moved) mean += m / static_cast<float>(moved.size());
    ASSERT_GT(mean, 0.01f) << "the camera follows a moving bike";
    EXPECT_GT(*std::min_element(moved.begin(), moved.end()), 0.85f * mean) << timeScale;
    EXPECT_LT(*std::max_element(moved.begin(), moved.end()), 1.15f * mean) << timeScale;
  }
  engine::Time::setTimeScale(1.0f);
}

TEST_F(BikeCameraTest, ResetTurnsTheBikeToTheCameraHeadingAtMostOncePerTwoSeconds) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  StepSeconds(1.0);
  // Key G in a frame whose camera faces cameraYaw when the camera reads its keys.
  auto resetFacing = [&](float cameraYaw) {
    Hold(Key::G, true);
    camTransform().setEulerAngles(Vec3(0.0f, cameraYaw, 0.0f));
    Step();
    Hold(Key::G, false);
    StepPhysics(1);
    return YawOf(bike().transform());
  };
  EXPECT_NEAR(engine::mathf::DeltaAngle(resetFacing(45.0f), 45.0f), 0.0f, 0.5f);
  EXPECT_GT(cam().restTime, 1.9f) << "counts down from 2 s";
  StepSeconds(1.0);
  EXPECT_NEAR(engine::mathf::DeltaAngle(resetFacing(0.0f), 45.0f), 0.0f, 1.0f) << "refused within 2 s";
  StepSeconds(1.1);
  EXPECT_EQ(cam().restTime, 0.0f);
  EXPECT_NEAR(engine::mathf::DeltaAngle(resetFacing(0.0f), 0.0f), 0.0f, 0.5f);
}

TEST_F(BikeCameraTest, GearTextAndColourFollowTheGearboxAndSpeed) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  const Vec3 green(0, 1, 0), white(1, 1, 1), red(1, 0, 0);
  struct Case {
    bool automatic, neutral;
    int gear;
    float speed;
    const char* label;
    Vec3 color;
  } cases[] = {
      {true, false, 1, 0.0f, "N", white},    // gear 1 standing still
      {true, false, 1, 1.0f, "N", white},    // 1 is not moving yet
      {true, false, 0, 3.0f, "R", red},      // gear 0 rolling
      {true, false, 0, 0.5f, "N", white},
      {true, false, 3, 80.0f, "3", green},
      {false, true, 0, 40.0f, "N", white},   // manual neutral while moving
      {false, false, 0, 2.0f, "R", red},
      {false, false, 0, 0.0f, "R", red},
      {false, false, 4, 0.0f, "4", green},
  };
  engine::Text& gear = *cam().BikeUI.GearText;
  for (const Case& c : cases) {
    bike().bikeSetting.automaticGear = c.automatic;
    bike().NeutralGear = c.neutral;
    bike().currentGear = c.gear;
    bike().speed = c.speed;
    cam().ShowBikeUI();
    EXPECT_EQ(gear.text, c.label) << c.automatic << " gear " << c.gear << " speed " << c.speed;
    EXPECT_EQ(Vec3(gear.color), c.color) << c.automatic << " gear " << c.gear << " speed " << c.speed;
  }
  EXPECT_EQ(cam().gearst, 4);
}

TEST_F(BikeCameraTest, SpeedTextIsTheTruncatedSpeedAndTheNeedleFollowsTheEngine) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  bike().speed = 40.9f;
  cam().ShowBikeUI();
  EXPECT_EQ(cam().BikeUI.speedText->text, "40");
  // The texts are formatted only when what they show changes: one written over by something else while
  // the speed and gear stand is put right on the next frame, and a new speed still shows.
  std::string gearShown = cam().BikeUI.GearText->text;
  cam().BikeUI.speedText->text = "999";
  cam().BikeUI.GearText->text = "X";
  bike().speed = 40.2f;
  cam().ShowBikeUI();
  EXPECT_EQ(cam().BikeUI.speedText->text, "40");
  EXPECT_EQ(cam().BikeUI.GearText->text, gearShown);
  bike().speed = 41.0f;
  cam().ShowBikeUI();
  EXPECT_EQ(cam().BikeUI.speedText->text, "41");
  struct Case {
    float rpm, thisAngle;
  } cases[] = {{0.0f, -175.0f}, {1500.0f, -100.0f}, {5300.0f, 90.0f}, {9000.0f, 90.0f}, {-200.0f, -180.0f}};
  engine::Transform& needle = cam().BikeUI.tachometerNeedle->transform();
  for (const Case& c : cases) {
    bike().motorRPM = c.rpm;
    cam().ShowBikeUI();
    EXPECT_FLOAT_EQ(cam().thisAngle, c.thisAngle) << c.rpm;
    float between = engine::mathf::Angle(needle.localRotation(), engine::mathf::Euler(0.0f, 0.0f, -c.thisAngle));
    EXPECT_LT(between, 0.1f) << c.rpm;
  }
  // Turned by something else while the engine speed stands: back where the engine says.
  needle.setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  cam().ShowBikeUI();
  EXPECT_LT(engine::mathf::Angle(needle.localRotation(), engine::mathf::Euler(0.0f, 0.0f, -cam().thisAngle)), 0.1f);
}

TEST_F(BikeCameraTest, FieldOfViewAndNitroBarEaseTowardsTheBikeWhileRiding) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  bike().accelFwd = 1.0f;
  StepSeconds(2.0);
  bike().NosBool = true;
  StepSeconds(4.0);
  float fov = cam().camera->fieldOfView;
  EXPECT_GT(bike().speed, 30.0f);
  EXPECT_NEAR(fov, 60.0f + bike().speed / 10.0f, 3.0f) << "eases to 60 + speed / 10, a little behind";
  EXPECT_NEAR(cam().BikeUI.barShiftGUI->fillAmount, bike().powerShift / 100.0f, 0.1f);
  EXPECT_LT(bike().powerShift, 50.0f) << "nitro burnt the reserve";
}

TEST_F(BikeCameraTest, WithoutATargetTheCameraStaysPut) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  cam().target = nullptr;
  Vec3 before = camTransform().position();
  bike().speed = 100.0f;
  Tap(Key::C);
  StepSeconds(1.0);
  EXPECT_EQ(camTransform().position(), before);
  EXPECT_EQ(cam().camera->fieldOfView, 60.0f);
  EXPECT_EQ(cam().Switch, 0);
}

TEST_F(BikeCameraTest, ACrashDuringAViewpointOnlyTurnsTheCameraToTheRiderThenTheViewpointResumes) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  auto rider = AddObjects(R"({"objects":[{"name":"Rider","position":[-5000,1,3],"children":[
      {"name":"Mesh"},{"name":"Hips","position":[0,0.2,0]}]}]})");
  cam().SetupCamera(&bike().transform(), &rider[0]->transform());
  ASSERT_EQ(cam().BikerMan.get(), rider[0]->transform().GetChild(1));
  Tap(Key::C);
  ASSERT_EQ(cam().Switch, 1);
  Vec3 held = camTransform().position();
  bike().crash = true;
  StepSeconds(0.5);
  EXPECT_EQ(camTransform().position(), held);
  Vec3 toRider = glm::normalize(engine::ShownPose::Position(*cam().BikerMan) - camTransform().position());
  EXPECT_GT(glm::dot(camTransform().forward(), toRider), 0.999f);
  bike().crash = false;
  // The bike moves the viewpoint; the camera follows it again.
  body().setPosition(bike().transform().position() + Vec3(0.0f, 0.0f, 2.0f));
  StepSeconds(0.2);
  EXPECT_LT(glm::length(camTransform().position() - engine::ShownPose::Position(*cam().cameraSwitchView[0])), 1e-3f);
}

TEST_F(BikeCameraTest, OnScreenPedalAndKeysDriveTheBikeThroughTheSameHandlersWithoutOverwritingEachOther) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  Step();
  ASSERT_TRUE(engine::ui::PointerDown("Dash/Gas"));
  Step(3);
  EXPECT_EQ(bike().accelFwd, 1.0f) << "idle keys leave a held pedal alone";
  ASSERT_TRUE(engine::ui::PointerUp("Dash/Gas"));
  EXPECT_EQ(bike().accelFwd, 0.0f);

  struct Case {
    Key key;
    float BikeControl::*value;
    float want;
  } axes[] = {{Key::W, &BikeControl::accelFwd, 1.0f},
              {Key::Up, &BikeControl::accelFwd, 1.0f},
              {Key::S, &BikeControl::accelBack, -1.0f},
              {Key::Down, &BikeControl::accelBack, -1.0f},
              {Key::A, &BikeControl::steerAmount, -1.0f},
              {Key::D, &BikeControl::steerAmount, 1.0f}};
  for (const Case& c : axes) {
    Hold(c.key, true);
    Step(2);
    EXPECT_EQ(bike().*c.value, c.want) << static_cast<int>(c.key);
    Hold(c.key, false);
    Step(2);
    EXPECT_EQ(bike().*c.value, 0.0f) << static_cast<int>(c.key);
  }
  struct Button {
    Key key;
    bool BikeControl::*value;
  } buttons[] = {{Key::LeftShift, &BikeControl::shift}, {Key::Space, &BikeControl::brake},
                 {Key::N, &BikeControl::NosBool}};
  for (const Button& b : buttons) {
    Hold(b.key, true);
    Step();
    EXPECT_TRUE(bike().*b.value) << static_cast<int>(b.key);
    Hold(b.key, false);
    Step();
    EXPECT_FALSE(bike().*b.value) << static_cast<int>(b.key);
  }
}

TEST_F(BikeCameraTest, KeyESwitchesALightBarOnAndOffAndDoesNothingOnABikeWithoutOne) {
  ASSERT_NE(SpawnBikeAndCamera(), nullptr);
  Tap(Key::E);
  EXPECT_EQ(cam().PLValue, 0) << "no light bar";
  PoliceLights& bar = bike().gameObject().AddComponent<PoliceLights>();
  bar.activeLight = false;
  bool want[] = {true, false, true};
  for (bool on : want) {
    Tap(Key::E);
    EXPECT_EQ(bar.activeLight, on);
    EXPECT_EQ(cam().PLValue, on ? 1 : 0);
  }
}

}  // namespace
