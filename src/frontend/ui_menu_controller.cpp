/*
 * Runs the main menu: it moves between the menu and the character selection, opens and closes the
 * pop-ups, and passes purchases on to the CharacterManager. On start the login panel is laid out
 * first, and only then is it decided whether that panel and the daily button show. Moves between
 * screens happen in an ad's callback, which holds a Ref in case the menu has gone by then. Update
 * turns keys into the same handler calls the buttons make, with the topmost pop-up getting Escape
 * first.
 */
#include "frontend/ui_menu_controller.h"

#include "core/config.h"
#include "core/constant.h"
#include "frontend/character_manager.h"
#include "frontend/login_manager.h"
#include "frontend/popup_actions.h"
#include "frontend/rate_game.h"
#include "frontend/ui_login7_day.h"
#include "frontend/wallet.h"
#include "monetisation/ads_front.h"
#include "frontend/panel_switch.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/input.h"

void UIMenuController::Describe(engine::FieldTable<UIMenuController>& fields) {
  fields.field("UIMenu", &UIMenuController::UIMenu)
      .field("UISelectCharacter", &UIMenuController::UISelectCharacter)
      .field("UILoading", &UIMenuController::UILoading)
      .field("UISetting", &UIMenuController::UISetting)
      .field("UIGetCoin", &UIMenuController::UIGetCoin)
      .field("UIRate", &UIMenuController::UIRate)
      .field("UI7Day", &UIMenuController::UI7Day)
      .field("BtnDaily", &UIMenuController::BtnDaily)
      .field("BtnBuy", &UIMenuController::BtnBuy)
      .field("BtnReward", &UIMenuController::BtnReward)
      .field("BtnSelect", &UIMenuController::BtnSelect)
      .field("txtCash", &UIMenuController::txtCash)
      .method("SetTextCash", &UIMenuController::SetTextCash)
      .method("DefaultUi", &UIMenuController::DefaultUi)
      .method("CheckLogin7Day", &UIMenuController::CheckLogin7Day)
      .method("CheckEnableButton7Day", &UIMenuController::CheckEnableButton7Day)
      .method("OnClickPlaySelection", &UIMenuController::OnClickPlaySelection)
      .method("OnClickBack", &UIMenuController::OnClickBack)
      .method("OnClickSetting", &UIMenuController::OnClickSetting)
      .method("OnClickCloseUI", &UIMenuController::OnClickCloseUI)
      .method("OnClickDaily", &UIMenuController::OnClickDaily)
      .method("OnClickPlay", &UIMenuController::OnClickPlay)
      .method("OnClickUnlockByCoin", &UIMenuController::OnClickUnlockByCoin)
      .method("OnClickUnlockByVideo", &UIMenuController::OnClickUnlockByVideo)
      .method("OnclickGetFreeCoin", &UIMenuController::OnclickGetFreeCoin)
      .method("OnclickGetCoin", &UIMenuController::OnclickGetCoin);
}

// The login panel reaches UI7Day, UIRate and the balance text through this pointer; while it is
// unset, hiding the panel or refreshing the cash does nothing.
void UIMenuController::Awake() { Config::menuController = this; }

void UIMenuController::Start() {
  DefaultUi();
  SetTextCash();
}

void UIMenuController::Update() { HandleKeys(); }

void UIMenuController::SetTextCash() {
  if (engine::Text* text = txtCash.get()) text->text = std::to_string(Wallet::Balance());
}

// The layout is prepared before CheckLogin7Day can reveal the panel, so the player does not see
// the days of an earlier visit.
void UIMenuController::DefaultUi() {
  if (UILogin7Day* login = UILogin7Day::instance.get()) {
    login->SetUIStart();
  } else {
    engine::Log("UIMenuController: the scene has no login panel");
  }
  CheckLogin7Day();
  // This check reads the count without doing the rollover, so it follows CheckLogin7Day, which has
  // already brought the count up to date.
  CheckEnableButton7Day();
  panel_switch::SetShown(UILoading, false);
  panel_switch::SetShown(UIMenu, true);
  panel_switch::SetShown(UISelectCharacter, false);
}

void UIMenuController::CheckLogin7Day() {
  bool claimed = LoginManager::CheckClaimedLogin();  // the rollover first, so n is today's count
  std::int32_t n = LoginManager::GetCountDayLogin();
  // From count 8 on the sequence is over and the panel is left as the scene has it.
  if (n <= UILogin7Day::kDays) panel_switch::SetShown(UI7Day, !claimed);
}

// The button stays for as long as the login sequence has days left and is hidden once the count
// reaches the end value.
void UIMenuController::CheckEnableButton7Day() {
  panel_switch::SetShown(BtnDaily, LoginManager::GetCountDayLogin() < LoginManager::kCountAfterTheLastDay);
}

void UIMenuController::OnClickPlaySelection() {
  // The menu state changes at the press, while the panels change only when the ad's callback runs;
  // in between, the state is ahead of what is on screen.
  Config::_StateMenu = StateMenu::Selection;
  ads::HideBanner();
  engine::Ref<UIMenuController> self(this);
  ads::ShowAdUnit(
      [self] {
        if (UIMenuController* menu = self.get()) {
          panel_switch::SetShown(menu->UIMenu, false);
          panel_switch::SetShown(menu->UISelectCharacter, true);
        }
      },
      Constant::FA_SELECTION);
}

void UIMenuController::OnClickBack() {
  // As on the way in, the state is set at the press and the panels follow after the ad.
  Config::_StateMenu = StateMenu::Menu;
  engine::Ref<UIMenuController> self(this);
  ads::ShowAdUnit(
      [self] {
        if (UIMenuController* menu = self.get()) {
          panel_switch::SetShown(menu->UIMenu, true);
          panel_switch::SetShown(menu->UISelectCharacter, false);
        }
      },
      Constant::FA_BACK);
}

void UIMenuController::OnClickSetting() {
  engine::Ref<UIMenuController> self(this);
  ads::ShowAdUnit(
      [self] {
        if (UIMenuController* menu = self.get()) panel_switch::SetShown(menu->UISetting, true);
      },
      Constant::FA_BACK);
}

void UIMenuController::OnClickCloseUI(engine::GameObject* panel) {
  popup_actions::CloseAfterAd(panel, "UIMenuController");
}

// Opens without an ad. The panel appears as SetUIStart last laid it out, since nothing is
// recomputed here.
void UIMenuController::OnClickDaily() { panel_switch::SetShown(UI7Day, true); }

// Starting play raises the loading panel, and from then on HandleKeys ignores the keyboard.
void UIMenuController::OnClickPlay() {
  panel_switch::SetShown(UILoading, true);
  panel_switch::SetShown(UISelectCharacter, false);
}

void UIMenuController::OnClickUnlockByCoin() {
  // Without a character shop in the scene the press has no effect.
  if (CharacterManager* shop = Config::characterManager.get()) shop->UnlockByCoin();
}

void UIMenuController::OnClickUnlockByVideo() {
  CharacterManager* shop = Config::characterManager.get();
  if (!shop) return;
  // The video pays for the rider on show now, even if the player looks at another one meanwhile.
  engine::Ref<CharacterManager> target(shop);
  std::int32_t rider = shop->indexSelect;
  ads::ShowRewardVideo(
      [target, rider] {
        // The rider number was copied at the press, so this unlocks that rider whatever
        // indexSelect has become since.
        if (CharacterManager* s = target.get()) s->UnlockByVideoFor(rider);
      },
      Constant::RW_UNLOCKMOTORBYVIDEO);
}

void UIMenuController::OnclickGetFreeCoin(std::int32_t amount) {
  engine::Ref<UIMenuController> self(this);
  ads::ShowRewardVideo(
      [self, amount] {
        // The coins are added even if the menu has gone while the video ran; only the refresh of
        // the text needs it alive.
        Wallet::Add(amount);
        if (UIMenuController* menu = self.get()) menu->SetTextCash();
      },
      Constant::RW_GETFREECOIN);
}

void UIMenuController::OnclickGetCoin(std::int32_t amount) { popup_actions::GetCoinByVideo(*this, amount); }

engine::GameObject* UIMenuController::TopPopup() const {
  // The one drawn last is on top: rating over the coin offer over the login panel over the settings.
  for (const auto* panel : {&UIRate, &UIGetCoin, &UI7Day, &UISetting})
    if (panel_switch::IsShown(*panel)) return panel->get();
  return nullptr;
}

// The tests run from the outermost layer inward: loading panel, pop-up, then the screen below. A
// key is handled by the first layer that claims it, so the order of the checks is the rule for who
// gets it.
void UIMenuController::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (panel_switch::IsShown(UILoading)) return;
  engine::GameObject* popup = TopPopup();
  if (Input::GetKeyDown(Key::Escape)) {
    // The login panel closes through CloseLogin, which also decides on the rating prompt; the
    // general close would skip that. Without a login object it is closed like the other pop-ups.
    if (popup && popup == UI7Day.get() && UILogin7Day::instance) {
      UILogin7Day::instance->CloseLogin();
    } else if (popup) {
      OnClickCloseUI(popup);
    } else if (panel_switch::IsShown(UISelectCharacter)) {
      OnClickBack();
    }
    // Escape ends the handling here even when it did nothing, as on the bare main menu, so no
    // other key of the same frame acts.
    return;
  }
  // An open pop-up keeps the arrows and Return from working the screen behind it.
  if (popup) return;
  if (panel_switch::IsShown(UISelectCharacter)) {
    CharacterManager* shop = Config::characterManager.get();
    // Right is tested first, so pressing both arrows in one frame steps forward.
    int step = Input::GetKeyDown(Key::Right) ? 1 : Input::GetKeyDown(Key::Left) ? -1 : 0;
    // The list must not be empty, because its size is the divisor in the wrap below.
    if (shop && step != 0 && !shop->Character.empty()) {
      auto count = static_cast<std::int32_t>(shop->Character.size());
      // The remainder of a negative number is negative in C++, so count is added before the second
      // remainder. With 5 riders, Left from 0 gives -1, then 4, and stays 4; Right from 4 gives 0.
      shop->ClickCharacter(((shop->indexSelect + step) % count + count) % count);
    }
    // Return starts play only while the select button is on show, so a rider for whom that button
    // is hidden cannot be taken by key.
    if (Input::GetKeyDown(Key::Return) && panel_switch::IsShown(BtnSelect)) OnClickPlay();
  } else if (panel_switch::IsShown(UIMenu) && Input::GetKeyDown(Key::Return)) {
    OnClickPlaySelection();
  }
}
