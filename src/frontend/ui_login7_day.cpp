/*
 * Lays out the login days from the count kept by LoginManager and pays the day on offer once.
 * SetUIStart must run before a claim: it sets countLogin, the day to pay, and isReady, without
 * which ButtonClaim does nothing. The doubled claim goes through the same ButtonClaim after a
 * video, so both buttons share one guard and one payment path. Coins go to the Wallet and the last
 * day's rider to the Manager, after which the claim is stored and the panel hidden.
 */
#include "frontend/ui_login7_day.h"

#include <limits>

#include "core/config.h"
#include "core/constant.h"
#include "core/manager.h"
#include "frontend/character_manager.h"
#include "frontend/login_manager.h"
#include "frontend/ui_menu_controller.h"
#include "frontend/wallet.h"
#include "monetisation/ads_front.h"
#include "frontend/panel_switch.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/prefs.h"

void UILogin7Day::Describe(engine::FieldTable<UILogin7Day>& fields) {
  fields.field("listUIReward", &UILogin7Day::listUIReward)
      .field("btnActiveClaim", &UILogin7Day::btnActiveClaim)
      .field("btnActiveClaimX2", &UILogin7Day::btnActiveClaimX2)
      .field("textClaimed", &UILogin7Day::textClaimed)
      .method("SetUIStart", &UILogin7Day::SetUIStart)
      .method("ButtonClaim", &UILogin7Day::ButtonClaim)
      .method("ButtonClaimX2Ads", &UILogin7Day::ButtonClaimX2Ads)
      .method("CloseLogin", &UILogin7Day::CloseLogin);
}

namespace {

constexpr const char* kClaimed = "CLAIMED";

}  // namespace

void UILogin7Day::Awake() {
  // The first panel to wake keeps the place, and a second one does not take it over while the
  // first is still there.
  if (!instance) instance = this;
}

std::int32_t UILogin7Day::CoinsOfDay(std::int32_t day, std::int32_t multiplier) {
  static constexpr std::int32_t kCoins[] = {2000, 3000, 4000, 5000, 8000, 12000};
  if (day < 1 || day > 6 || multiplier < 1) return 0;
  // The product is formed in 64 bits and then capped. Day 5 doubled gives 16000, while day 6 times
  // 200000 would be 2,400,000,000, too large for 32 bits, and returns the 32-bit maximum instead.
  std::int64_t coins = static_cast<std::int64_t>(kCoins[day - 1]) * multiplier;
  return coins > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(coins);
}

// May return null in two ways: a number out of range, which is logged, or an empty entry in the
// list, which is not. Callers test for both at once.
engine::GameObject* UILogin7Day::Slot(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(listUIReward.size())) {
    engine::Log("UILogin7Day: no day slot " + std::to_string(index) + " (the panel has " +
                std::to_string(listUIReward.size()) + ")");
    return nullptr;
  }
  return listUIReward[static_cast<size_t>(index)].get();
}

void UILogin7Day::ShowHighlight(std::int32_t index, bool show) {
  engine::GameObject* slot = Slot(index);
  if (!slot) return;
  if (slot->transform().childCount() < 1) {
    engine::Log("UILogin7Day: day slot '" + slot->name() + "' has no highlight (child 0)");
    return;
  }
  slot->transform().GetChild(0)->gameObject().SetActive(show);
}

void UILogin7Day::ShowClaimed(std::int32_t index, bool show) {
  engine::GameObject* slot = Slot(index);
  if (!slot) return;
  engine::Transform& t = slot->transform();
  // Child 2 exists only when there are at least three children. The left test guards the
  // GetChild(2) on its right, so the order of the two matters.
  if (t.childCount() < 3 || t.GetChild(2)->childCount() < 3) {
    engine::Log("UILogin7Day: day slot '" + slot->name() + "' has no claimed mark (child 2 of child 2)");
    return;
  }
  t.GetChild(2)->GetChild(2)->gameObject().SetActive(show);
}

void UILogin7Day::ShowClaimedText() {
  if (engine::Text* text = textClaimed.get()) text->text = kClaimed;
}

// The panel object belongs to the menu controller, so it is reached through Config; with no menu
// alive nothing is hidden.
void UILogin7Day::HidePanel() {
  if (UIMenuController* menu = Config::menuController.get()) {
    if (engine::GameObject* panel = menu->UI7Day.get()) panel->SetActive(false);
  }
}

void UILogin7Day::SetUIStart() {
  // The rollover comes first, so a new day's count is what the panel shows and pays.
  bool claimed = LoginManager::CheckClaimedLogin();
  std::int32_t n = LoginManager::GetCountDayLogin();
  if (n < 0) {
    engine::Log("UILogin7Day: stored login count " + std::to_string(n) + " read as 0");
    n = 0;
  }
  // From here on countLogin is the day that ButtonClaim will pay, not merely a number to display.
  countLogin = n;
  if (n > kDays) {
    // The sequence is over: every day shows claimed and nothing is offered.
    for (std::int32_t i = 0; i < kDays; ++i) {
      ShowClaimed(i, true);
      ShowHighlight(i, false);
    }
    panel_switch::SetShown(btnActiveClaim, false);
    panel_switch::SetShown(btnActiveClaimX2, false);
    ShowClaimedText();
    isReady = false;
    return;
  }
  // Marks the days before today. With n at 4, i runs over 0, 1 and 2, which are days 1 to 3; day
  // 4, in slot 3, is settled below by whether it has been claimed.
  for (std::int32_t i = 0; i + 2 <= n; ++i) ShowClaimed(i, true);
  // A count of 0 is shown as day 1; otherwise the slot below would be -1.
  if (n == 0) countLogin = 1;
  std::int32_t slot = countLogin - 1;
  if (claimed) {
    ShowClaimed(slot, true);
    panel_switch::SetShown(btnActiveClaim, false);
    ShowClaimedText();
    panel_switch::SetShown(btnActiveClaimX2, false);
    isReady = false;
  } else {
    // Nothing here turns the claim buttons on: they stay as the scene has them, and this method
    // only ever hides them.
    ShowHighlight(slot, true);
    isReady = true;
  }
  // Days 3 and 7 are offered without doubling. This comes after the branches so that it holds
  // whether or not the day is claimed.
  if (countLogin == 3 || countLogin == 7) panel_switch::SetShown(btnActiveClaimX2, false);
}

void UILogin7Day::ButtonClaim(std::int32_t multiplier) {
  // The guard against paying twice: isReady is cleared further down, so a second press, or a video
  // that ends after a plain claim, stops here.
  if (!isReady) return;
  if (multiplier < 1) {
    engine::Log("UILogin7Day: claim multiplier " + std::to_string(multiplier) + " refused");
    return;
  }
  // The last day gives a rider instead of coins, so the multiplier has no effect on it.
  if (countLogin == kDays) {
    Manager* manager = Manager::instance.get();
    if (manager && kRiderOfTheLastDay < static_cast<std::int32_t>(manager->dataCharacter.characters.size())) {
      manager->dataCharacter.characters[static_cast<size_t>(kRiderOfTheLastDay)].Active = true;
      manager->SaveDataCharacter();
      // A character shop that is alive at this moment is refreshed, so that it reflects the new
      // rider.
      if (CharacterManager* shop = Config::characterManager.get()) shop->InfomationCharacter();
    } else {
      engine::Log("UILogin7Day: there is no rider " + std::to_string(kRiderOfTheLastDay) + " to give");
    }
  } else if (std::int32_t coins = CoinsOfDay(countLogin, multiplier); coins > 0) {
    Wallet::Add(coins);
  }
  UIMenuController* menu = Config::menuController.get();
  // Runs after the payment, so the menu shows the new balance.
  if (menu) menu->SetTextCash();
  if (Manager* manager = Manager::instance.get()) manager->ShowMessage(Constant::NOTI_SUCCESSFULLY);
  ShowClaimedText();
  panel_switch::SetShown(btnActiveClaim, false);
  panel_switch::SetShown(btnActiveClaimX2, false);
  isReady = false;
  ShowClaimed(countLogin - 1, true);
  ShowHighlight(countLogin - 1, false);
  // isReady lasts only as long as this object; the stored flag is what keeps the claim known after
  // the scene is left.
  engine::Prefs::SetInt(Constant::LOGIN7DAY_CLAIMED, 1);
  HidePanel();
}

void UILogin7Day::ButtonClaimX2Ads() {
  engine::Ref<UILogin7Day> self(this);
  ads::ShowRewardVideo(
      [self] {
        UILogin7Day* panel = self.get();
        if (!panel) return;
        panel->ButtonClaim(2);
        // ButtonClaim returns early, without hiding anything, when the day is no longer claimable.
        // This closes the panel in that case too.
        panel->HidePanel();
      },
      Constant::RW_X3);
}

// Leaving the login panel is also the moment the rating prompt is decided. It shows only while
// RATE5 is 0 and RWSS is exactly 2; a missing RWSS reads as 0 and keeps it hidden.
void UILogin7Day::CloseLogin() {
  HidePanel();
  UIMenuController* menu = Config::menuController.get();
  engine::GameObject* rate = menu ? menu->UIRate.get() : nullptr;
  if (!rate) return;
  if (engine::Prefs::GetInt(Constant::RATE5, 0) != 0) {
    rate->SetActive(false);
  } else {
    rate->SetActive(engine::Prefs::GetInt(Constant::RWSS, 0) == 2);
  }
}
