// The seven-day login panel of the menu: lays out the days, offers today's reward and pays it, plainly or
// doubled after a rewarded video.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class UILogin7Day : public engine::Component {
 public:
  static void Describe(engine::FieldTable<UILogin7Day>& fields);

  static inline engine::Ref<UILogin7Day> instance;
  static constexpr int kDays = 7;
  static constexpr std::int32_t kRiderOfTheLastDay = 2;  // the rider index day 7 gives

  // Slot d-1 shows day d. Of a slot's children, child 0 is the highlight of the day offered and child 2
  // of child 2 is the claimed mark.
  std::vector<engine::Ref<engine::GameObject>> listUIReward;
  engine::Ref<engine::GameObject> btnActiveClaim;
  engine::Ref<engine::GameObject> btnActiveClaimX2;
  engine::Ref<engine::Text> textClaimed;
  std::int32_t countLogin = 0;  // the day shown
  bool isReady = false;         // today's reward may be claimed

  void Awake() override;

  void SetUIStart();
  void ButtonClaim(std::int32_t multiplier);
  void ButtonClaimX2Ads();
  void CloseLogin();

  // Coins of a day's reward for a multiplier; 0 for day 7 (a rider) and for a day outside 1..7.
  static std::int32_t CoinsOfDay(std::int32_t day, std::int32_t multiplier);

 private:
  engine::GameObject* Slot(std::int32_t index) const;
  void ShowHighlight(std::int32_t index, bool show);
  void ShowClaimed(std::int32_t index, bool show);
  void ShowClaimedText();
  void HidePanel();
};
