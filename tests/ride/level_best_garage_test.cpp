// The garage's level selection shows each level's stored best time and stars on its button.
#include <gtest/gtest.h>

#include "frontend/garage_scene_fixture.h"
#include "ride/best_times.h"
#include "ride/level_best_badge.h"

namespace {

using garage_testing::GarageSceneTest;

// Stores one best time per mode, opens the garage and reads what the badge on each level button
// shows. The times go in before Open, and a frame runs with the selection panels active before the
// texts are read.
TEST_F(GarageSceneTest, LevelButtonsShowTheBestTimeAndStarsOfTheirLevel) {
  StorePlayer(0);
  // 12.5 s misses the 10 s par but beats 13 s, which gives two stars; the 40 s below is over all
  // three pars, so it shows a time without stars.
  BestTimes::Submit(MODE::FreeMode, 2, 12.5f, ParTimes{10.0f, 13.0f, 18.0f});
  BestTimes::Submit(MODE::StuntMode, 0, 40.0f, ParTimes{10.0f, 13.0f, 18.0f});
  Open();
  ASSERT_EQ(ui().LevelButtonFree.size(), 8u);
  ASSERT_EQ(ui().LevelButtonStunt.size(), 8u);
  ui().UISelectLevel->SetActive(true);
  ui().UIContenLevel[1]->SetActive(true);
  Step();
  struct Case {
    engine::GameObject* button;
    const char* best;
    int stars;
  } cases[] = {{ui().LevelButtonFree[2].get(), "0:12.50", 2},
               {ui().LevelButtonFree[0].get(), "", 0},
               {ui().LevelButtonStunt[0].get(), "0:40.00", 0},
               {ui().LevelButtonStunt[2].get(), "", 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.button);
    SCOPED_TRACE(c.button->name());
    auto* badge = c.button->GetComponent<LevelBestBadge>();
    ASSERT_TRUE(badge && badge->textBest);
    EXPECT_EQ(badge->textBest->text, c.best);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(badge->stars[static_cast<size_t>(i)]);
      // Stars fill from index 0: with two earned, 0 and 1 are "star" and 2 is "star_empty".
      EXPECT_EQ(badge->stars[static_cast<size_t>(i)]->sprite.name, i < c.stars ? "star" : "star_empty");
    }
  }
}

}  // namespace
