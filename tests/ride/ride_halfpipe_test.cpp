// The half-pipes of the stunt levels: what the bike rides on follows the curve of the kit's model it sees (a
// 4 m floor between walls of radius 3.5 m), along the whole length of the pipe.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;

class RideHalfPipeTest : public RideFixture {};

constexpr float kFloorHalf = 2.0f;  // m, half the kit half-pipe's floor
constexpr float kRadius = 3.5f;     // m, its walls' radius

TEST_F(RideHalfPipeTest, TheRiddenSurfaceFollowsTheKitsCurveAcrossAndAlongThePipe) {
  for (int level : {2, 4, 6}) {
    SCOPED_TRACE(level + 1);
    StartRide(MODE::StuntMode, level);
    engine::Transform* pipe = nullptr;
    for (engine::Transform* child : levels().itemLevelStunt->transform().children()) {
      if (child->gameObject().name().rfind("HalfPipe", 0) == 0) pipe = child;
    }
    ASSERT_NE(pipe, nullptr);
    const engine::Vec3 centre = pipe->position();
    for (float along : {-12.0f, 0.0f, 12.0f}) {
      for (float across : {0.0f, 1.8f, -2.6f, 3.2f, -3.9f, 4.6f, -5.2f}) {
        SCOPED_TRACE(testing::Message() << "along " << along << ", across " << across);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(centre + engine::Vec3(along, 10.0f, across), engine::Vec3(0, -1, 0), hit, 20.0f));
        const engine::Vec3 at = hit.point - centre;
        if (std::fabs(across) <= kFloorHalf) {
          EXPECT_NEAR(at.y, 0.0f, 0.01f) << "the floor";
          EXPECT_GT(hit.normal.y, 0.99f);
          continue;
        }
        // On a wall: as far from the curve's axis as the kit's radius, less the sag of the flat slabs that
        // stand in for the curve (0.03 m for 15 degrees a slab), and facing that axis.
        const engine::Vec3 axis(at.x, kRadius, std::copysign(kFloorHalf, across));
        const float distance = glm::length(axis - at);
        EXPECT_GT(distance, kRadius - 0.04f);
        EXPECT_LT(distance, kRadius + 0.01f);
        EXPECT_GT(glm::dot(hit.normal, (axis - at) / distance), std::cos(glm::radians(8.0f)));
      }
    }
  }
}

}  // namespace
