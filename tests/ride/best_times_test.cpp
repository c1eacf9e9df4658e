// Stars against a level's par times, a best time replaced only by a better one, and what the garage reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/prefs.h"
#include "platform/ui.h"
#include "ride/best_times.h"
#include "support/scene_fixture.h"

namespace {

using testing_support::SceneFixture;

// Checks how finish times become stars, a next target and a text, and then how records are stored
// and shown. The par times here give three stars up to 30 seconds, two up to 40 and one up to 55,
// and the later tests take their expected stars from them. Submit writes a record for one mode and
// level, Best reads it back, and the badge test goes through the same store to the button in the
// garage. Level indices start at 0, while the stored keys count from 1.
constexpr ParTimes kPar{30.0f, 40.0f, 55.0f};

TEST(BestTimesStars, BelowBetweenAndAboveTheParTimes) {
  struct Case {
    // A par time itself still earns its star: 30.0 gives three, 30.01 two. Zero, negative and NaN
    // times give none, though a plain "not above par" test would let the first two through.
    float time;
    int stars;
  } cases[] = {{12.0f, 3}, {30.0f, 3}, {30.01f, 2}, {39.9f, 2}, {40.0f, 2}, {47.0f, 1}, {55.0f, 1}, {55.5f, 0},
               {300.0f, 0}, {0.0f, 0}, {-3.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 0}};
  for (const Case& c : cases) EXPECT_EQ(BestTimes::Stars(c.time, kPar), c.stars) << c.time;
  EXPECT_EQ(BestTimes::Stars(5.0f, ParTimes{0.0f, 0.0f, 0.0f}), 0) << "a level without par times gives none";
}

TEST(BestTimesStars, TheNextStarAsksForTheParTimeOneStarFaster) {
  struct Case {
    // 55.0 already has one star, so the next target is 40. At 30.0 nothing is left to ask for,
    // which reads 0, and a time of 0 counts as no finish and asks for the first star.
    float time, next;
  } cases[] = {{60.0f, 55.0f}, {55.0f, 40.0f}, {40.5f, 40.0f}, {31.0f, 30.0f}, {30.0f, 0.0f}, {0.0f, 55.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BestTimes::NextStar(c.time, kPar), c.next) << c.time;
  EXPECT_FLOAT_EQ(BestTimes::NextStar(50.0f, ParTimes{0.0f, 0.0f, 0.0f}), 0.0f) << "no par times, no star to ask for";
}

TEST(BestTimesFormat, MinutesSecondsAndHundredths) {
  EXPECT_EQ(BestTimes::Format(42.374f), "0:42.37");
  EXPECT_EQ(BestTimes::Format(61.005f), "1:01.01");
  // Rounding to hundredths comes before the split into minutes, so 59.999 carries over and never
  // shows as 0:60.00.
  EXPECT_EQ(BestTimes::Format(59.999f), "1:00.00");
  EXPECT_EQ(BestTimes::Format(0.0f), "-:--.--");
}

class BestTimesTest : public SceneFixture {};

TEST_F(BestTimesTest, ABestTimeIsReplacedOnlyByABetterOne) {
  EXPECT_FALSE(BestTimes::Best(MODE::FreeMode, 2).time) << "no finish yet";

  // 45 lies between the par times 40 and 55, hence one star.
  FinishResult first = BestTimes::Submit(MODE::FreeMode, 2, 45.0f, kPar);
  EXPECT_TRUE(first.newBest);
  EXPECT_FALSE(first.previousBest);
  EXPECT_FLOAT_EQ(first.best, 45.0f);
  EXPECT_EQ(first.stars, 1);

  FinishResult slower = BestTimes::Submit(MODE::FreeMode, 2, 50.0f, kPar);
  EXPECT_FALSE(slower.newBest);
  EXPECT_FLOAT_EQ(slower.best, 45.0f);
  FinishResult equal = BestTimes::Submit(MODE::FreeMode, 2, 45.0f, kPar);
  EXPECT_FALSE(equal.newBest) << "a tie keeps the record it ties";
  // Zero and -1 are smaller than 45, so comparing alone would make them records; the check after
  // the loop shows that the stored time is untouched.
  for (float broken : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(BestTimes::Submit(MODE::FreeMode, 2, broken, kPar).newBest) << broken;
  }
  EXPECT_FLOAT_EQ(*BestTimes::Best(MODE::FreeMode, 2).time, 45.0f);

  FinishResult faster = BestTimes::Submit(MODE::FreeMode, 2, 29.5f, kPar);
  EXPECT_TRUE(faster.newBest);
  EXPECT_FLOAT_EQ(*faster.previousBest, 45.0f);
  LevelBest best = BestTimes::Best(MODE::FreeMode, 2);
  EXPECT_FLOAT_EQ(*best.time, 29.5f);
  EXPECT_EQ(best.stars, 3) << "the garage reads the best's stars without the par times";

  // Each level and mode keeps its own record, under keys of its own.
  EXPECT_FALSE(BestTimes::Best(MODE::StuntMode, 2).time);
  EXPECT_FALSE(BestTimes::Best(MODE::FreeMode, 3).time);
  EXPECT_EQ(BestTimes::Key(MODE::FreeMode, 2), "BestTime_free_3");
  EXPECT_EQ(BestTimes::StarsKey(MODE::StuntMode, 0), "BestStars_stunt_1");
}

TEST_F(BestTimesTest, DamagedStoredEntriesCountAsNoRecord) {
  // A negative time would beat every real one; it is read as no record, so 70 seconds can replace
  // it.
  engine::Prefs::SetFloat(BestTimes::Key(MODE::StuntMode, 0), -4.0f);
  engine::Prefs::SetInt(BestTimes::StarsKey(MODE::StuntMode, 0), 9);
  EXPECT_FALSE(BestTimes::Best(MODE::StuntMode, 0).time);
  EXPECT_TRUE(BestTimes::Submit(MODE::StuntMode, 0, 70.0f, kPar).newBest);
  // Put back beside a time that is now valid, so that the star count is the only damaged part and
  // its limit is what gets tested.
  engine::Prefs::SetInt(BestTimes::StarsKey(MODE::StuntMode, 0), 9);
  EXPECT_EQ(BestTimes::Best(MODE::StuntMode, 0).stars, 3) << "stars stay within 0..3";
}

}  // namespace

namespace {

// The garage's level button: its badge shows the level's best time and stars each time it comes up.
TEST_F(BestTimesTest, TheLevelButtonBadgeShowsTheStoredBestAndItsStars) {
  // The text starts as "x" and the sprites as full stars, so the empty state checked first can
  // only come from the badge itself.
  auto roots = Load(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Badge","components":[{"type":"RectTransform"},
        {"type":"LevelBestBadge","mode":1,"levelIndex":4,"textBest":"Canvas/Badge/Best",
         "stars":["Canvas/Badge/Star0","Canvas/Badge/Star1","Canvas/Badge/Star2"]}],
       "children":[{"name":"Best","components":[{"type":"RectTransform"},{"type":"Text","text":"x"}]},
                   {"name":"Star0","components":[{"type":"RectTransform"},{"type":"Image","sprite":"star"}]},
                   {"name":"Star1","components":[{"type":"RectTransform"},{"type":"Image","sprite":"star"}]},
                   {"name":"Star2","components":[{"type":"RectTransform"},{"type":"Image","sprite":"star"}]}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  Step();
  engine::GameObject& badge = roots[0]->transform().Find("Badge")->gameObject();
  auto sprite = [&](int i) {
    return badge.transform().Find("Star" + std::to_string(i))->gameObject().GetComponent<engine::Image>()->sprite.name;
  };
  auto* best = badge.transform().Find("Best")->gameObject().GetComponent<engine::Text>();
  EXPECT_EQ(best->text, "") << "no finish yet";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sprite(i), "star_empty");

  BestTimes::Submit(MODE::StuntMode, 4, 47.0f, kPar);
  BestTimes::Submit(MODE::FreeMode, 4, 10.0f, kPar);  // the other mode's level 5 is not this button's
  // No step follows, so the badge has to read the record while it is being activated.
  badge.SetActive(false);
  badge.SetActive(true);
  // 47 seconds is within 55 but not 40: one full star and two empty ones.
  EXPECT_EQ(best->text, "0:47.00");
  EXPECT_EQ(sprite(0), "star");
  EXPECT_EQ(sprite(1), "star_empty");
  EXPECT_EQ(sprite(2), "star_empty");
}

}  // namespace
