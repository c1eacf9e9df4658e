// The shared math helpers, including the angle conventions the scene data relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/mathf.h"

namespace m = engine::mathf;

// Each row holds a result already worked out, so the helpers run while the table is built and the
// loop only compares.
TEST(MathfTest, ScalarHelpers) {
  struct Case {
    const char* what;
    float got, want;
  };
  // Has to exist before the table, because the smooth-damp row hands it over as the running speed.
  float velocity = 0.0f;
  // Angle results are not wrapped to 0..360. From 350 to 10 the short way is +20, so halfway is
  // 360 rather than 0, and the damped angle ends at 370 rather than 10.
  const Case cases[] = {
      {"lerp clamps t", m::Lerp(2, 4, 1.5f), 4},
      {"lerp", m::Lerp(2, 4, 0.25f), 2.5f},
      {"lerp angle takes the short way", m::LerpAngle(350, 10, 0.5f), 360},
      {"move towards stops at the target", m::MoveTowards(1, 2, 5), 2},
      {"move towards by the step", m::MoveTowards(1, -2, 0.5f), 0.5f},
      {"repeat of a negative", m::Repeat(-1, 3), 2},
      {"repeat", m::Repeat(7.5f, 3), 1.5f},
      {"ping-pong rising", m::PingPong(1.5f, 2), 1.5f},
      {"ping-pong falling", m::PingPong(3, 2), 1},
      {"delta angle", m::DeltaAngle(10, 350), -20},
      {"clamp", m::Clamp(5.0f, 0.0f, 3.0f), 3},
      {"smooth-damp-angle goes the short way and never overshoots",
       m::SmoothDampAngle(350, 10, velocity, 0.01f, 1.0f), 370},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-2f) << c.what;
}

TEST(MathfTest, SmoothDampAngleConvergesAlongTheShortArc) {
  float angle = 350.0f, velocity = 0.0f;
  float previous = angle;
  for (int i = 0; i < 200; ++i) {
    // The velocity is carried from call to call; resetting it inside the loop would lose the speed
    // built up so far. 200 steps of 0.02 s make 4 s, long against the 0.3 s smoothing time.
    angle = m::SmoothDampAngle(angle, 20.0f, velocity, 0.3f, 0.02f);
    EXPECT_GE(angle, previous - 1e-4f) << "it goes up through 360, not down through 180";
    previous = angle;
  }
  // Seen from 350 the target lies at 380, so the angle is folded back into one turn before it is
  // compared with 20.
  EXPECT_NEAR(m::Repeat(angle, 360), 20.0f, 0.1f);
}

TEST(MathfTest, EulerIsAppliedZThenXThenYAndRoundTrips) {
  engine::Vec3 forward(0, 0, 1);
  engine::Vec3 yawed = m::Euler(0, 90, 0) * forward;
  EXPECT_NEAR(yawed.x, 1, 1e-5);
  EXPECT_NEAR(yawed.z, 0, 1e-5);
  engine::Vec3 pitched = m::Euler(90, 0, 0) * forward;
  EXPECT_NEAR(pitched.y, -1, 1e-5) << "positive x tips the nose down";
  // Different angles can name the same turn: (0, 0, 180) equals (180, 180, 0). The round trip is
  // therefore judged by the angle between the two rotations, not by x, y and z.
  for (engine::Vec3 e : {engine::Vec3(10, 20, 30), engine::Vec3(80, 200, 350), engine::Vec3(0, 0, 180)}) {
    engine::Vec3 back = m::ToEuler(m::Euler(e));
    EXPECT_LT(m::Angle(m::Euler(back), m::Euler(e)), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
}

// The chase view's shortcuts stand in for the general functions, so they must give the same bits: any
// difference would show as a camera that drifts from the old one over a ride. memcmp, so that a zero of
// the other sign counts as a difference too.
TEST(MathfTest, PitchYawShortcutsMatchEulerAndToEulerToTheBit) {
  // A fixed seed repeats the same inputs on each run, so a mismatch can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> degrees(-720.0f, 720.0f), unit(-1.0f, 1.0f);
  std::vector<engine::Vec2> angles = {{0, 0}, {90, 0}, {-90, 0}, {0, 180}, {359.99f, 360}, {89.5f, 270}, {-0.0f, -0.0f}};
  for (int i = 0; i < 2000; ++i) angles.push_back({degrees(rng), degrees(rng)});
  for (engine::Vec2 a : angles) {
    engine::Quat general = m::Euler(a.x, a.y, 0.0f), shortcut = m::EulerPitchYaw(a.x, a.y);
    EXPECT_EQ(std::memcmp(&general, &shortcut, sizeof general), 0) << a.x << "," << a.y;
  }
  // Random turns, plus straight up and down (the gimbal-locked branch) and a rotation of no unit length.
  std::vector<engine::Quat> turns = {m::Euler(90, 30, 0), m::Euler(-90, 200, 0), m::Euler(90, 0, 45),
                                     engine::Quat(2.0f, 0.0f, 0.0f, 0.0f), engine::Quat(-0.5f, 0.5f, -0.5f, 0.5f)};
  // The four parts are drawn independently and not normalised, so these lengths vary as well,
  // anywhere up to 2.
  for (int i = 0; i < 2000; ++i) turns.emplace_back(unit(rng), unit(rng), unit(rng), unit(rng));
  for (const engine::Quat& q : turns) {
    engine::Vec3 general = m::ToEuler(q);
    engine::Vec2 shortcut = m::ToEulerPitchYaw(q), wanted(general.x, general.y);
    EXPECT_EQ(std::memcmp(&wanted, &shortcut, sizeof wanted), 0) << q.w << "," << q.x << "," << q.y << "," << q.z;
  }
}

TEST(MathfTest, LookRotationFacesTheDirectionWithUpKept) {
  engine::Quat q = m::LookRotation(engine::Vec3(1, 0, 1), engine::Vec3(0, 1, 0));
  engine::Vec3 f = q * engine::Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR((q * engine::Vec3(0, 1, 0)).y, 1, 1e-5);
  EXPECT_NEAR(m::Angle(m::Slerp(m::Identity(), m::Euler(0, 90, 0), 0.5f), m::Euler(0, 45, 0)), 0, 0.01f);
}

TEST(MathfTest, FromToRotationTurnsOneDirectionOntoAnotherTheShortWay) {
  using engine::Vec3;
  // Lengths differ on purpose, since only direction counts. For (1,1,0) and (0,1,1) the cosine is
  // 1 / (√2 · √2) = 0.5, hence 60 degrees. A zero vector has no direction and must give no turn.
  struct Case {
    Vec3 from, to;
    float degrees;
  } cases[] = {{{0, 1, 0}, {0, 0, 2}, 90},  {{1, 0, 0}, {1, 0, 0}, 0}, {{0, 1, 0}, {0, -3, 0}, 180},
               {{1, 1, 0}, {0, 1, 1}, 60}, {{0, 0, 0}, {1, 0, 0}, 0}};
  for (const Case& c : cases) {
    engine::Quat q = m::FromToRotation(c.from, c.to);
    EXPECT_NEAR(m::Angle(m::Identity(), q), c.degrees, 0.05f);
    if (glm::length(c.from) > 0) {
      // The size of the turn alone would also fit a turn about the wrong axis, so the turned
      // vector must land on the target direction too.
      EXPECT_LT(m::Angle(q * c.from, c.to), 0.05f);
    }
  }
}
