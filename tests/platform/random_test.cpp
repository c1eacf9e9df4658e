// The game's random source: a seed repeats its sequence, ranges hold their bounds and every value comes up
// about equally often.
#include <gtest/gtest.h>

#include <array>

#include "platform/random.h"
#include "support/scene_fixture.h"

namespace {

TEST(RandomSource, ASeedRepeatsItsSequenceAndAnotherSeedDoesNot) {
  engine::Random a(42), b(42), c(43);
  int same = 0;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t x = a.NextUInt();
    EXPECT_EQ(x, b.NextUInt());
    // Two different seeds may agree on a draw by chance, so one match in 64 is allowed.
    same += x == c.NextUInt() ? 1 : 0;
  }
  EXPECT_LT(same, 2);
  a.Seed(42);
  engine::Random fresh(42);
  EXPECT_EQ(a.NextUInt(), fresh.NextUInt()) << "seeding again starts the sequence over";
}

TEST(RandomSource, RangesKeepTheirBoundsAndSpreadEvenly) {
  engine::Random random(7);
  std::array<int, 3> seen{};
  for (int i = 0; i < 30000; ++i) {
    int v = random.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    ++seen[static_cast<size_t>(v)];
  }
  // 30000 draws over 3 values give about 10000 apiece, with a standard deviation near 82, so 400
  // is a wide margin; the fixed seed makes the result repeat.
  for (int n : seen) EXPECT_NEAR(n, 10000, 400);
  EXPECT_EQ(random.Range(5, 5), 5) << "an empty range gives its start";
  EXPECT_EQ(random.Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width of this range does not fit in an int, so working it out as one would overflow.
    int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    float f = random.Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    // The float range may return its upper bound, unlike the int one.
    EXPECT_LE(f, 3.0f);
  }
}

class RandomPerEngineTest : public testing_support::SceneFixture {};

TEST_F(RandomPerEngineTest, EachRunStartsFromTheSameSeed) {
  // The number is copied out before Restart, after which current() must give a freshly seeded
  // source.
  std::uint32_t first = engine::Random::current().NextUInt();
  EXPECT_EQ(&engine::Random::current(), &engine::Random::current());
  Restart();
  EXPECT_EQ(engine::Random::current().NextUInt(), first);
}

}  // namespace
