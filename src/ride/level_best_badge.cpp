/*
 * Shows a level's best time and stars each time the badge is enabled. Show also remembers the
 * level it was given, so the next enable repeats it.
 */
#include "ride/level_best_badge.h"

#include "platform/component_registry.h"
#include "ride/best_times.h"

void LevelBestBadge::Describe(engine::FieldTable<LevelBestBadge>& fields) {
  fields.field("mode", &LevelBestBadge::mode)
      .field("levelIndex", &LevelBestBadge::levelIndex)
      .field("textBest", &LevelBestBadge::textBest)
      .field("stars", &LevelBestBadge::stars);
}

void LevelBestBadge::OnEnable() { Show(mode, levelIndex); }

void LevelBestBadge::Show(MODE showMode, int index) {
  mode = showMode;
  levelIndex = index;
  const LevelBest best = BestTimes::Best(mode, levelIndex);
  if (textBest) textBest->text = best.time ? BestTimes::Format(*best.time) : std::string();
  // With 2 stars, slots 0 and 1 are filled and slot 2 is empty.
  for (int i = 0; i < 3; ++i) {
    if (stars[static_cast<size_t>(i)]) stars[static_cast<size_t>(i)]->sprite = i < best.stars ? "star" : "star_empty";
  }
}
