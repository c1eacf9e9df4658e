// LevelBestBadge: a level button's best time and stars for the garage's level selection. Put one on each
// level button with its mode and 0-based level index; it fills its text and three star images from
// BestTimes::Best each time it is switched on, or call Show(mode, index) when the button is reused.
#pragma once

#include <array>

#include "core/enums.h"
#include "platform/scene.h"
#include "platform/ui.h"

class LevelBestBadge : public engine::Component {
 public:
  static void Describe(engine::FieldTable<LevelBestBadge>& fields);
  MODE mode = MODE::FreeMode;
  std::int32_t levelIndex = 0;                      // 0-based, as the progress keys hold it
  engine::Ref<engine::Text> textBest;               // "0:42.37", or empty before the first finish
  std::array<engine::Ref<engine::Image>, 3> stars;  // "star" up to the stars of the best, else "star_empty"

  void OnEnable() override;
  void Show(MODE showMode, int index);
};
