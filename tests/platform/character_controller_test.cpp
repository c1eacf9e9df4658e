// The walking controller on the real physics world, headless at the fixed step: gravity and the ground,
// walking speed and turning, walls it slides along, ledges it steps up or not, trigger zones that hear it,
// and the walk and idle clips following its speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/character_controller.h"
#include "platform/component_registry.h"
#include "platform/physics.h"
#include "support/scene_fixture.h"

namespace {

using engine::CharacterController;
using engine::Vec3;

// Runs a CharacterController through small scenes written as JSON. Build makes a new world with a
// floor, a walker and a case's extras; SetInput or Walk then pushes the walker, stepping lets
// physics move it, and the tests read back its position, yaw, speed and animation clip. Input
// holds until it is set again, so a test that wants the walker to stop must set it to zero and
// step. ZoneProbe only counts trigger calls, for a test to read after the walk. The move vector is
// checked separately, as plain arithmetic with no scene.
class ZoneProbe : public engine::Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  void OnTriggerExit(engine::Collider&) override { ++exits; }
};

class CharacterControllerTest : public testing_support::SceneFixture {
 protected:
  CharacterControllerTest() {
    // Registered in the constructor, ahead of any Load, so that scene JSON can name the type.
    AddComponents([](engine::ComponentRegistry& registry) { registry.Add<ZoneProbe>("ZoneProbe", engine::NoFields); });
  }

  // A new world with a floor, the walker at `start` and whatever else the case adds; world axes (no camera).
  CharacterController& Build(const Vec3& start, const std::string& extra = "", const std::string& walkerExtra = "") {
    // The old world goes away here, so a walker or component from an earlier Build must not be
    // used again.
    Restart();
    // The floor is 1 thick and centred at -0.5, which puts its top at y = 0, so the height of the
    // walker's feet is its height above the ground. Both extra texts are pasted in behind existing
    // JSON and must begin with a comma: one adds objects to the scene, the other adds members to
    // the walker.
    std::string scene = R"({"objects":[
      {"name":"Floor","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[60,1,60]}]},
      {"name":"Walker","position":[)" + std::to_string(start.x) + "," + std::to_string(start.y) + "," +
                        std::to_string(start.z) +
                        R"(],"components":[{"type":"CharacterController","cameraRelative":false,"walkSpeed":2.0}])" +
                        walkerExtra + "}" + extra + "]}";
    Load(scene);
    Step(1);
    return *engine::GameObject::Find("Walker")->GetComponent<CharacterController>();
  }
  Vec3 Feet() { return engine::GameObject::Find("Walker")->transform().position(); }
  float Yaw() { return engine::GameObject::Find("Walker")->transform().eulerAngles().y; }
  // The input is cleared at the end but no frame is stepped after that, so on return the walker
  // has not yet reacted to being let go.
  void Walk(CharacterController& walker, float h, float v, double seconds) {
    walker.SetInput(h, v);
    StepSeconds(seconds);
    walker.SetInput(0, 0);
  }
};

TEST_F(CharacterControllerTest, FallsOntoTheGroundAndStandsOnIt) {
  CharacterController& walker = Build(Vec3(0, 1.5f, 0));
  EXPECT_FALSE(walker.isGrounded());
  StepSeconds(1.5);
  EXPECT_TRUE(walker.isGrounded());
  EXPECT_NEAR(Feet().y, 0.0f, 0.01f);
  // A second look a while later catches a walker that lands and then sinks or bounces.
  StepSeconds(1);
  EXPECT_NEAR(Feet().y, 0.0f, 0.05f) << "it stays up";
  EXPECT_NEAR(walker.speed(), 0.0f, 0.01f);
}

TEST_F(CharacterControllerTest, WalksAtItsSpeedAndTurnsToWhereItWalks) {
  struct Case {
    float h, v;
    Vec3 direction;
    float yaw;
  };
  // Yaw counts from +z towards +x: pushing right gives 90 and pushing left and forward gives -45.
  const std::vector<Case> cases = {{0, 1, {0, 0, 1}, 0}, {1, 0, {1, 0, 0}, 90}, {0, -1, {0, 0, -1}, 180},
                                   {-1, 1, {-0.7071f, 0, 0.7071f}, -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    CharacterController& walker = Build(Vec3(0, 0.05f, 0));
    // The walker starts 0.05 above the floor; letting it settle first keeps that drop out of the
    // measured distance.
    StepSeconds(0.3);
    Vec3 from = Feet();
    walker.SetInput(c.h, c.v);
    StepSeconds(2);
    EXPECT_NEAR(walker.speed(), 2.0f, 0.1f) << "a diagonal is as fast as a straight line";
    walker.SetInput(0, 0);
    Step(2);
    Vec3 moved = Feet() - from;
    // 2 units per second for 2 seconds make 4; the margin leaves room for starting and stopping.
    EXPECT_NEAR(glm::length(moved), 4.0f, 0.25f);
    EXPECT_GT(glm::dot(glm::normalize(moved), c.direction), 0.99f);
    // The remainder folds the difference into -180..180, so a yaw reported as 315 matches the
    // expected -45.
    EXPECT_NEAR(std::remainder(Yaw() - c.yaw, 360.0f), 0.0f, 1.0f);
    EXPECT_NEAR(walker.speed(), 0.0f, 0.01f) << "it stops when let go";
  }
}

TEST_F(CharacterControllerTest, AWallStopsItAndASlantedPushSlidesAlongIt) {
  const std::string wall = R"(,{"name":"Wall","position":[0,1,3],"components":[{"type":"BoxCollider","size":[20,2,0.4]}]})";
  CharacterController& walker = Build(Vec3(0, 0.05f, 0), wall);
  // Three seconds at speed 2 would carry it 6 units, well past the wall, so only the wall can hold
  // it back.
  Walk(walker, 0, 1, 3);
  // The wall is 0.4 thick around z = 3, so its near face is at 2.8; the walker's centre must stay
  // a further 0.25 away, below 2.55.
  EXPECT_LT(Feet().z, 3.0f - 0.2f - 0.25f) << "the capsule stays out of the wall";
  EXPECT_GT(Feet().z, 2.2f) << "it walked up to it";
  float x = Feet().x;
  Walk(walker, 1, 1, 2);
  // The sideways part of a diagonal push is 2 * 0.707, about 1.41 per second or 2.8 over two
  // seconds, so 1.5 allows for some loss against the wall.
  EXPECT_GT(Feet().x - x, 1.5f) << "pushed at the wall on a slant it slides along it";
  EXPECT_LT(Feet().z, 3.0f - 0.2f - 0.25f);
}

TEST_F(CharacterControllerTest, StepsUpALowLedgeButNotAHighOne) {
  struct Case {
    float height;
    bool climbs;
  };
  for (const Case& c : std::vector<Case>{{0.2f, true}, {0.6f, false}}) {
    SCOPED_TRACE(c.height);
    // Centred at half its height, the ledge stands on the floor with its top at the tested height.
    // It is 6 deep around z = 6, so it runs from 3 to 9.
    const std::string ledge = R"(,{"name":"Ledge","position":[0,)" + std::to_string(c.height / 2) +
                              R"(,6],"components":[{"type":"BoxCollider","size":[10,)" + std::to_string(c.height) +
                              R"(,6]}]})";
    CharacterController& walker = Build(Vec3(0, 0.05f, 0), ledge);
    // 3.5 s at speed 2 is about 7 units, which ends on top of the ledge if it can be climbed and
    // presses against its front at z = 3 if not.
    Walk(walker, 0, 1, 3.5);
    StepSeconds(0.5);
    if (c.climbs) {
      EXPECT_GT(Feet().z, 4.0f);
      EXPECT_NEAR(Feet().y, c.height, 0.01f);
    } else {
      EXPECT_LT(Feet().z, 3.0f);
      EXPECT_NEAR(Feet().y, 0.0f, 0.01f);
    }
  }
}

TEST_F(CharacterControllerTest, TriggerZonesHearItComeAndGo) {
  const std::string zone =
      R"(,{"name":"Zone","position":[0,1,3],"components":[{"type":"BoxCollider","isTrigger":true,"size":[3,2,2]},{"type":"ZoneProbe"}]})";
  CharacterController& walker = Build(Vec3(0, 0.05f, 0), zone);
  // Fetched after Build, since Build replaces the world and the zone with it.
  auto* probe = engine::GameObject::Find("Zone")->GetComponent<ZoneProbe>();
  // The zone covers z from 2 to 4. The first walk of 3 units ends in its middle and the second
  // ends near 6, beyond it; the enter count must stay at 1 while the walker moves inside.
  Walk(walker, 0, 1, 1.5);  // into it
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(probe->exits, 0);
  Walk(walker, 0, 1, 1.5);  // through and out
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(probe->exits, 1);
}

TEST_F(CharacterControllerTest, TheMoveVectorFollowsTheViewOnTheGround) {
  struct Case {
    float h, v;
    Vec3 forward, right, expected;
  };
  const float s = 0.70710678f;
  const std::vector<Case> cases = {
      {0, 1, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {0, 1, {1, 0, 0}, {0, 0, -1}, {1, 0, 0}},            // a camera looking along +x
      {0, 1, {0, -0.8f, 0.6f}, {1, 0, 0}, {0, 0, 1}},       // looking down: flattened, full length
      {1, 1, {0, 0, 1}, {1, 0, 0}, {s, 0, s}},              // diagonals are not faster
      {0.5f, 0, {0, 0, 1}, {1, 0, 0}, {0.5f, 0, 0}},        // half a push is half the speed
      {3, 0, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}},              // inputs are kept to -1..1
      {0, 1, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}},             // straight down: no ground direction
  };
  for (const Case& c : cases) {
    // Looking down, (0, -0.8, 0.6) loses its y and would be only 0.6 long, so it is stretched back
    // to 1. A half push stays 0.5, so only results longer than 1 are shortened. A view straight
    // down has no length left on the ground and must give zero, not a division by zero.
    Vec3 move = CharacterController::MoveVector(c.h, c.v, c.forward, c.right);
    EXPECT_NEAR(move.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(move.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(move.z, c.expected.z, 1e-4f);
  }
}

TEST_F(CharacterControllerTest, PlaysTheWalkClipWhileWalkingAndIdleWhenStill) {
  const std::string model =
      R"(,"children":[{"name":"Model","components":[{"type":"Model","model":"models/rider_0.glb"},{"type":"Animation"}]}])";
  CharacterController& walker = Build(Vec3(0, 0.05f, 0), "", model);
  engine::Animation* clips = walker.animation.get();
  ASSERT_NE(clips, nullptr) << "the Animation below it is found";
  StepSeconds(0.3);
  // Clip indices are compared with each other, not with fixed numbers, so the order of the clips
  // in the model does not matter.
  const int idle = clips->clipIndex(0);
  Walk(walker, 0, 1, 0.5);
  // Walk has just cleared the input, but no frame ran in between, so setting it again continues
  // the same walk and the clip is read while it is still moving.
  walker.SetInput(0, 1);
  Step(2);
  const int walk = clips->clipIndex(0);
  walker.SetInput(0, 0);
  // Gives the walker time to stop and the animation time to go back to the idle clip.
  StepSeconds(0.3);
  EXPECT_GE(idle, 0);
  EXPECT_GE(walk, 0);
  EXPECT_NE(walk, idle);
  EXPECT_EQ(clips->clipIndex(0), idle);
  EXPECT_GT(clips->ClipLength("Walk"), 0.0f);
}

}  // namespace
