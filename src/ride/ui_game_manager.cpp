/*
 * Switches the ride scene's panels and puts an ad request in front of what the buttons do. Awake
 * publishes the manager in Config, Start sets the opening layout, and the click handlers pass
 * their real work to the ads front as a callback, so a panel or scene changes only when that
 * callback runs. Level, coin and sound work goes to the objects reached through Config, Manager
 * and GameConfigration.
 */
#include "ride/ui_game_manager.h"

#include <string>

#include "core/config.h"
#include "core/constant.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "monetisation/ads_front.h"
#include "platform/component_registry.h"
#include "frontend/sound_manager.h"
#include "platform/scenes.h"
#include "ride/anim_coin.h"
#include "ride/level_free_manager.h"

void UIGameManager::Describe(engine::FieldTable<UIGameManager>& fields) {
  fields.field("CanvasMotor", &UIGameManager::CanvasMotor)
      .field("CameraMotor", &UIGameManager::CameraMotor)
      .field("UILoadingReplay", &UIGameManager::UILoadingReplay)
      .field("UILoading", &UIGameManager::UILoading)
      .field("UIWin", &UIGameManager::UIWin)
      .field("UISetting", &UIGameManager::UISetting)
      .field("UIController", &UIGameManager::UIController)
      .field("UIRate", &UIGameManager::UIRate)
      .field("BtnHome", &UIGameManager::BtnHome)
      .field("BtnNext", &UIGameManager::BtnNext)
      .field("BtnPause", &UIGameManager::BtnPause)
      .field("BtnX3", &UIGameManager::BtnX3)
      .field("textReward", &UIGameManager::textReward)
      .field("textCoin", &UIGameManager::textCoin)
      .field("txtCash", &UIGameManager::txtCash)
      .field("TranCoin", &UIGameManager::TranCoin)
      .field("AudioBackGroud", &UIGameManager::AudioBackGroud)
      .method("DefaultUI", &UIGameManager::DefaultUI)
      .method("SetTextCash", &UIGameManager::SetTextCash)
      .method("OnClickPause", &UIGameManager::OnClickPause)
      .method("OnClickCloseUI", &UIGameManager::OnClickCloseUI)
      .method("OnclickReplay", &UIGameManager::OnclickReplay)
      .method("OnclickHome", &UIGameManager::OnclickHome)
      .method("OnClickGarage", &UIGameManager::OnClickGarage)
      .method("OnclickNext", &UIGameManager::OnclickNext)
      .method("OnClickX3Coin", &UIGameManager::OnClickX3Coin)
      .method("HidePannelLoading", &UIGameManager::HidePannelLoading);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (object) object->SetActive(on);
}
}  // namespace

void UIGameManager::Awake() { Config::uiGameManager = this; }

void UIGameManager::Start() { DefaultUI(); }

// Hides the win and pause panels and shows the riding ones. UILoading, UILoadingReplay, UIRate and
// BtnX3 are left as they are, so a BtnX3 hidden by OnClickX3Coin stays hidden after this call.
void UIGameManager::DefaultUI() {
  Show(UIWin, false);
  Show(BtnHome, false);
  Show(BtnNext, false);
  Show(UISetting, false);
  Show(CanvasMotor, true);
  Show(CameraMotor, true);
  Show(UIController, true);
  SetTextCash();
  ads::ShowBanner();
}

void UIGameManager::SetTextCash() {
  if (txtCash && Manager::database) txtCash->text = std::to_string(Manager::database->Coin());
}

// Each continuation holds a weak reference: an ad may close after the scene is gone.
void UIGameManager::OnClickPause() {
  engine::Ref<UIGameManager> self(this);
  ads::ShowAdUnit([self] { if (self) Show(self->UISetting, true); }, Constant::FA_PAUSE);
}

void UIGameManager::OnClickCloseUI(engine::GameObject* panel) {
  // The panel arrives as a raw pointer, so it is wrapped before the callback captures it; Show
  // then skips a panel destroyed in the meantime.
  engine::Ref<engine::GameObject> target(panel);
  ads::ShowAdUnit([target] { Show(target, false); }, Constant::FA_CLOSEPOPUP);
}

void UIGameManager::OnclickReplay() {
  engine::Ref<UIGameManager> self(this);
  ads::ShowAdUnit([self] { if (self) Show(self->UILoading, true); }, Constant::FA_REPLAY);
}

void UIGameManager::OnclickHome() {
  ads::ShowAdUnit([] { engine::Scenes::LoadScene(Constant::SCENEMOTOR); }, Constant::FA_HOME);
}

void UIGameManager::OnClickGarage() {
  ads::ShowAdUnit([] { engine::Scenes::LoadScene(Constant::SCENECHARACTER); }, Constant::FA_GARAGE);
}

void UIGameManager::OnclickNext() {
  LevelFreeManager* levels = Config::levelManager.get();
  if (!levels || !Manager::instance) return;
  const MODE mode = levels->_Mode;
  // Only these two modes have a next level here; in any other the button does nothing and asks for
  // no ad.
  if (mode != MODE::FreeMode && mode != MODE::StuntMode) return;
  const bool free = mode == MODE::FreeMode;
  const int current = free ? GameConfigration::CurrentLevelFree() : GameConfigration::CurrentLevelStunt();
  const int last = free ? Manager::instance->MaxlevelFreeMode : Manager::instance->MaxlevelStuntMode;
  if (current == last) {
    Manager::instance->ShowMessage("Thank you for playing the game, the next level will come soon!");
    return;
  }
  // The mode and level are captured by value at the click: with current at 4 the callback stores
  // 5, even if the level manager is gone by then.
  ads::ShowAdUnit(
      [free, current] {
        if (free) {
          GameConfigration::SetCurrentLevelFree(current + 1);
        } else {
          GameConfigration::SetCurrentLevelStunt(current + 1);
        }
        // The new level is stored before GetCoin is called, so whatever that starts already sees
        // it. Without an animCoin the level still advances.
        if (Config::animCoin) Config::animCoin->GetCoin();
      },
      Constant::FA_NEXT);
}

void UIGameManager::OnClickX3Coin() {
  engine::Ref<UIGameManager> self(this);
  ads::ShowRewardVideo(
      [self] {
        // The coin animation is looked up when the callback runs, not at the click. The reward
        // does not depend on this HUD being alive; only hiding the button does.
        if (Config::animCoin) Config::animCoin->GetCoinX3();
        if (self) Show(self->BtnX3, false);
      },
      Constant::RW_X3COIN);
}

// Once the cover is gone the ride's sound effects come back as the player set them. (Flipping the setting
// here, as a toggle would, changed the player's choice on every ride.)
void UIGameManager::HidePannelLoading() {
  // Without a Manager the cover is switched off directly, so it does not stay up in a scene run on
  // its own.
  if (Manager::instance) {
    Manager::instance->UnActicve(UILoadingReplay.get());
  } else {
    Show(UILoadingReplay, false);
  }
  if (Config::soundManager) Config::soundManager->ReapplySFX(0);
}

bool UIGameManager::checkRate(int IndexLevel) {
  switch (IndexLevel) {
    // Counted from 0, these are the third, fifth, seventh, eleventh and sixteenth levels.
    case 2:
    case 4:
    case 6:
    case 10:
    case 15:
      return true;
    default:
      return false;
  }
}
