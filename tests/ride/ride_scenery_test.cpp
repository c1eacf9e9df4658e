// What stands beside the track in the shipped levels (buildings, containers, fences, lamps, trees, rocks) is
// solid: a bike ridden at it stops at its face instead of riding through, and the chase camera stays on the
// bike's side of it instead of looking out from inside a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics.h"
#include "platform/scene.h"
#include "ride_fixture.h"

namespace {

using engine::Vec3;
using testing_support::RideFixture;

class RideSceneryTest : public RideFixture {
 protected:
  // The scenery box whose name starts with `name` nearest the start, past the first 20 m: its collider is
  // unturned, so its faces across the road's heading (+x) are planes of constant x.
  engine::BoxCollider* NearestScenery(MODE mode, const std::string& name) {
    engine::GameObject& level =
        mode == MODE::FreeMode ? levels().itemlevelFree->gameObject() : levels().itemLevelStunt->gameObject();
    engine::BoxCollider* nearest = nullptr;
    for (engine::BoxCollider* box : level.GetComponentsInChildren<engine::BoxCollider>()) {
      engine::GameObject& o = box->gameObject();
      if (o.name().rfind(name, 0) != 0 || engine::layers::LayerToName(o.layer()) != "Scenery" || box->isTrigger) continue;
      const Vec3 p = box->transform().position();
      if (p.x < 20.0f) continue;
      if (!nearest || p.x < nearest->transform().position().x) nearest = box;
    }
    return nearest;
  }
  // The level started and its standing start over (the bike is held at the spawn until then), as when riding.
  void StartRiding(MODE mode, int level) {
    StartRide(mode, level);
    for (int frame = 0; frame < 120; ++frame) Step();
  }
  static Vec3 Centre(const engine::BoxCollider& box) { return box.transform().TransformPoint(box.center); }
  static float HalfLength(const engine::BoxCollider& box) { return box.size.x * box.transform().lossyScale().x / 2.0f; }
  // The bike standing on the ground at x, z on the road's heading (+x), moving along it at speed m/s.
  void PlaceBike(float x, float z, float speed) {
    body().setPosition(Vec3(x, 0.9f, z));
    body().setVelocity(Vec3(speed, 0.0f, 0.0f));
    body().setAngularVelocity(Vec3(0.0f));
  }
};

struct Case {
  MODE mode;
  int level;
  const char* name;  // the scenery object that holds the collider, or the start of its name
};

// A city block, a container stack and the end of a fence panel (15 cm: a fast bike must not step through it).
constexpr Case kCases[] = {{MODE::FreeMode, 0, "Walls"}, {MODE::StuntMode, 0, "Box 0"}, {MODE::FreeMode, 1, "Fence"}};

TEST_F(RideSceneryTest, ABikeRiddenAtTheTrackSideStopsAtItsFace) {
  for (const Case& c : kCases) {
    for (float speed : {8.0f, 25.0f}) {  // 25 m/s is the speedometer's 67
      SCOPED_TRACE(testing::Message() << "level " << c.level + 1 << ", " << c.name << ", " << speed << " m/s");
      StartRiding(c.mode, c.level);
      engine::BoxCollider* box = NearestScenery(c.mode, c.name);
      ASSERT_NE(box, nullptr);
      const float face = Centre(*box).x - HalfLength(*box);
      PlaceBike(face - 6.0f, Centre(*box).z, speed);
      float furthest = -1e9f;
      for (int frame = 0; frame < 120; ++frame) {
        Step();
        furthest = std::max(furthest, body().position().x);
      }
      EXPECT_LT(furthest, face) << "the bike's centre went past the face it was ridden at";
    }
  }
}

TEST_F(RideSceneryTest, TheChaseCameraStaysOnTheBikesSideOfAWallBehindIt) {
  for (const Case& c : {kCases[0], kCases[1]}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level + 1 << ", " << c.name);
    StartRiding(c.mode, c.level);
    engine::BoxCollider* box = NearestScenery(c.mode, c.name);
    ASSERT_NE(box, nullptr);
    const float face = Centre(*box).x + HalfLength(*box);
    // 1.5 m past the wall with his back to it: the chase view's 5 m behind the bike would be inside it.
    PlaceBike(face + 1.5f, Centre(*box).z, 0.0f);
    engine::GameObject* camera = engine::GameObject::Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    for (int frame = 0; frame < 60; ++frame) {
      Step();
      // It may come up against the wall's face (the ray's hit), not through it.
      ASSERT_GE(camera->transform().position().x, face - 0.01f) << "frame " << frame;
    }
  }
}

}  // namespace
