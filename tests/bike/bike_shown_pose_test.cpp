// The bike as drawn: between its 50 Hz physics steps under 60 Hz frames (and in slow motion) it moves an
// even distance every frame, while the simulated pose, and so the ride, stays exactly what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "bike/chase_camera.h"
#include "bike/drawn_pose.h"
#include "bike/ride_stats.h"
#include "bike_fixture.h"
#include "platform/shown_pose.h"

namespace {

using engine::Vec3;

class BikeShownPoseTest : public testing_support::BikeFixture {
 protected:
  // Full throttle for a while, so the bike runs at a steady pace when the frames are looked at.
  void RideUp(float seconds) {
    ASSERT_TRUE(SpawnBike("bikes/Bike0", R"({"activeControl": true})"));
    bike().controlMode = ControlMode::touch;
    bike().accelFwd = 1.0f;
    StepSeconds(seconds);
  }
  // Distance moved along the track (+x) each frame, drawn and simulated.
  void Frames(int count, std::vector<float>& shown, std::vector<float>& simulated) {
    const engine::Transform& t = bike().transform();
    float lastShown = engine::ShownPose::Position(t).x, lastSimulated = t.position().x;
    for (int i = 0; i < count; ++i) {
      Step();
      float s = engine::ShownPose::Position(t).x, p = t.position().x;
      shown.push_back(s - lastShown);
      simulated.push_back(p - lastSimulated);
      lastShown = s;
      lastSimulated = p;
      // One step behind the simulation at most.
      EXPECT_LE(std::fabs(p - s), std::fabs(body().velocity().x) * engine::Time::fixedDeltaTime() * 1.05f + 1e-4f);
    }
  }
  static float Mean(const std::vector<float>& v) {
    float sum = 0.0f;
    for (float x : v) sum += x;
    return sum / static_cast<float>(v.size());
  }
};

TEST_F(BikeShownPoseTest, TheDrawnBikeMovesEvenlyEveryFrameAtFullSpeedAndInSlowMotion) {
  RideUp(6.0f);
  struct Case {
    float timeScale;
    int frames;
  };
  for (Case c : {Case{1.0f, 60}, Case{0.25f, 120}}) {
    engine::Time::setTimeScale(c.timeScale);
    std::vector<float> shown, simulated;
    Frames(c.frames, shown, simulated);
    float mean = Mean(shown);
    ASSERT_GT(mean, 0.01f) << "the bike is moving";
    // The simulation stands still on some frames: once in six at 60 Hz over 50 Hz, four in five at a quarter.
    EXPECT_LT(*std::min_element(simulated.begin(), simulated.end()), 0.05f * mean) << c.timeScale;
    // Drawn, every frame moves about the same distance.
    EXPECT_GT(*std::min_element(shown.begin(), shown.end()), 0.85f * mean) << c.timeScale;
    EXPECT_LT(*std::max_element(shown.begin(), shown.end()), 1.15f * mean) << c.timeScale;
    EXPECT_NEAR(Mean(simulated), mean, 0.05f * mean) << "the same way covered";
  }
}

// The cameras read the drawn pose through DrawnPose, which goes to the bike's own body directly: over a
// ride, with slow motion and a teleport, it must give what ShownPose gives, to rounding, for the bike, for
// a part hanging under it (no body of its own) and for a bike that is not interpolated.
TEST_F(BikeShownPoseTest, DrawnPoseGivesWhatShownPoseGivesForTheBikeAndItsParts) {
  RideUp(2.0f);
  engine::Transform& bikeRoot = bike().transform();
  engine::Transform& part = *bike().bikeSetting.MainBody;
  DrawnPose ofBike, ofPart;
  auto expectSame = [](DrawnPose& drawn, const engine::Transform& t, const char* what, int frame) {
    Vec3 p;
    engine::Quat q;
    drawn.Of(t, p, q);
    // ShownPose goes through a matrix and its inverse, which round at the scale of the distance from the
    // origin (the fixture rides 5 km out): a few float steps of it.
    float steps = 3.0f * std::numeric_limits<float>::epsilon() * (1.0f + glm::length(t.position()));
    EXPECT_LT(glm::length(p - engine::ShownPose::Position(t)), steps) << what << " frame " << frame;
    EXPECT_GT(std::fabs(glm::dot(q, engine::ShownPose::Rotation(t))), 1.0f - 1e-6f) << what << " frame " << frame;
  };
  for (int i = 0; i < 90; ++i) {
    if (i == 30) engine::Time::setTimeScale(0.25f);
    if (i == 60) bikeRoot.setPosition(bikeRoot.position() + Vec3(0.0f, 0.5f, 0.0f));  // moved by code
    Step();
    bike().steerAmount = i < 45 ? 0.6f : -0.6f;
    expectSame(ofBike, bikeRoot, "bike", i);
    expectSame(ofPart, part, "part", i);
  }
  engine::Time::setTimeScale(1.0f);
  // Not interpolated, the bike is drawn where it stands.
  body().interpolate = false;
  Step();
  expectSame(ofBike, bikeRoot, "bike not interpolated", 0);
  Vec3 p;
  engine::Quat q;
  ofBike.Of(bikeRoot, p, q);
  EXPECT_EQ(p, bikeRoot.position());
}

// Reading the drawn pose (the chase camera does every frame) changes nothing of the ride.
TEST_F(BikeShownPoseTest, FollowingTheDrawnPoseLeavesTheRideAsItWas) {
  auto ride = [this](bool interpolate, bool camera) {
    Restart();
    if (!SpawnBike("bikes/Bike0", R"({"activeControl": true})")) return std::string("no bike");
    bike().controlMode = ControlMode::touch;
    body().interpolate = interpolate;
    if (camera) {
      engine::GameObject& view = world().CreateObject("View");
      view.AddComponent<ChaseCamera>().target = &bike().transform();
    }
    bike().accelFwd = 1.0f;
    StepSeconds(3.0);
    bike().steerAmount = 0.6f;  // a lean, which the bike reads back from its own roll every frame
    StepSeconds(2.0);
    return BikeStateHash(bike());
  };
  std::string plain = ride(false, false);
  EXPECT_EQ(ride(true, true), plain);
  EXPECT_EQ(ride(true, false), plain);
}

}  // namespace
