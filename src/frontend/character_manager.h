// The rider shop inside the menu's rider-selection panel: shows one rider at a time with its texts and
// stat bars, sells it for coins or unlocks it by rewarded videos, and makes an owned rider that the player
// looks at the current one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/player_infor.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

struct _Character;

class CharacterManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<CharacterManager>& fields);

  static constexpr float kBarSeconds = 0.4f;

  std::vector<engine::Ref<PlayerInfor>> Character;  // in rider-index order
  engine::Ref<engine::Text> characterName, characterType, characterDes;
  engine::Ref<engine::Text> textPriceVideo;  // "watched/needed"
  engine::Ref<engine::Text> textPriceCoin;
  engine::Ref<engine::Image> characterSP, characterEN, characterST;  // speed, energy, stamina bars
  std::int32_t indexSelect = 0;

  void Awake() override;
  void Start() override;

  void ClickCharacter(std::int32_t index);
  void ShowCharacter(std::int32_t index);
  void InfomationCharacter();
  void ChangeInformationCharacter();
  void UnlockByCoin();
  // Counts one earned video for the rider shown.
  void UnlockByVideo();
  // Counts one earned video for the given rider (the one shown when the video was asked for).
  void UnlockByVideoFor(std::int32_t index);

  // The ownership entry of a rider; nullptr (and a log line) for an index the lists do not hold.
  static _Character* OwnershipOf(std::int32_t index);
  bool IsValidIndex(std::int32_t index) const;

 private:
  void WritePriceTexts(std::int32_t index);
  void TweenBar(size_t bar, const engine::Ref<engine::Image>& image, float stat);
  std::array<engine::TweenId, 3> barTweens_{};
};
