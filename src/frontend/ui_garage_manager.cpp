/*
 * Switches the garage scene between the garage view and the level selection, and handles the
 * presses made on either. Config::_StateSceneMotor holds where Back leads, not the screen on show:
 * Home in the garage view, Menu in the level selection. Update polls the keys and sends them
 * through the same handlers as the buttons, so both obey the same rules. Handlers that wait for an
 * ad keep a Ref to this object and test it when the ad is done. Choosing a level stores it and
 * then raises the loading panel, which also stops the keys.
 */
#include "frontend/ui_garage_manager.h"

#include <string>

#include "core/config.h"
#include "core/constant.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "frontend/garage_manager.h"
#include "frontend/popup_actions.h"
#include "frontend/rate_game.h"
#include "frontend/ref_setters.h"
#include "frontend/wallet.h"
#include "monetisation/ads_front.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scenes.h"

void UIGarageManager::Describe(engine::FieldTable<UIGarageManager>& fields) {
  fields.field("UIController", &UIGarageManager::UIController)
      .field("UISelectLevel", &UIGarageManager::UISelectLevel)
      .field("UIContenLevel", &UIGarageManager::UIContenLevel)
      .field("LevelButtonFree", &UIGarageManager::LevelButtonFree)
      .field("LevelButtonStunt", &UIGarageManager::LevelButtonStunt)
      .field("IconLevel", &UIGarageManager::IconLevel)
      .field("UILoading", &UIGarageManager::UILoading)
      .field("UISetting", &UIGarageManager::UISetting)
      .field("UIGetCoin", &UIGarageManager::UIGetCoin)
      .field("UIRate", &UIGarageManager::UIRate)
      .field("BtnPlay", &UIGarageManager::BtnPlay)
      .field("BtnBuy", &UIGarageManager::BtnBuy)
      .field("BtnReward", &UIGarageManager::BtnReward)
      .field("txtCash", &UIGarageManager::txtCash)
      .field("txtReward", &UIGarageManager::txtReward)
      .field("txtCoin", &UIGarageManager::txtCoin)
      .field("ImageBack", &UIGarageManager::ImageBack)
      .field("Icon", &UIGarageManager::Icon)
      .field("TextBtn", &UIGarageManager::TextBtn)
      .field("Garage", &UIGarageManager::Garage)
      .field("Player", &UIGarageManager::Player)
      .method("OnClickPlayGame", &UIGarageManager::OnClickPlayGame)
      .method("OnClickBack", &UIGarageManager::OnClickBack)
      .method("OnClickSetting", &UIGarageManager::OnClickSetting)
      .method("OnClickCloseUI", &UIGarageManager::OnClickCloseUI)
      .method("OnclickGetCoin", &UIGarageManager::OnclickGetCoin)
      .method("OnClickSelectionMode", &UIGarageManager::OnClickSelectionMode)
      .method("OnclickSetLevelF", &UIGarageManager::OnclickSetLevelF)
      .method("SetTextCash", &UIGarageManager::SetTextCash);
}

namespace {

using ref_setters::SetActive;

// Tests the whole parent chain, so a button that is itself active but sits under a hidden panel
// counts as hidden, and its key is ignored with it.
bool IsShown(const engine::Ref<engine::GameObject>& object) {
  engine::GameObject* o = object.get();
  return o && o->activeInHierarchy();
}

// A level button's icon: its child "Icon" when it has one (the tile behind stays), else its own image.
engine::Image* ButtonImage(const engine::GameObject* button) {
  if (!button) return nullptr;
  if (engine::Transform* icon = button->transform().Find("Icon"))
    if (auto* image = icon->gameObject().GetComponent<engine::Image>()) return image;
  return button->GetComponent<engine::Image>();
}

}  // namespace

void UIGarageManager::Awake() { Config::uigGarageManage = this; }

void UIGarageManager::Start() {
  // SetBackIcon draws through BtnBack and quietly does nothing while it is empty, so it is filled
  // before any screen change.
  BtnBack = ImageBack;
  DefaultUI();
}

void UIGarageManager::Update() { HandleKeys(); }

// Puts the scene in its opening state: garage view shown, Back leading to the menu, balance and
// level buttons filled in.
void UIGarageManager::DefaultUI() {
  Config::_StateSceneMotor = StateSceneMotor::Home;
  SetActive(UILoading, false);
  SetActive(UISelectLevel, false);
  SetActive(UIController, true);
  // Index 0 also sets free mode, so a stunt mode left in Config by an earlier visit does not carry
  // over.
  OnClickSelectionMode(0);
  SetTextCash();
  initLevelF();
  InitLevelS();
}

void UIGarageManager::SetTextCash() {
  if (engine::Text* text = txtCash.get()) text->text = std::to_string(Wallet::Balance());
}

void UIGarageManager::OnClickPlayGame() {
  ads::HideBanner();
  GarageManager* garage = Config::garageManager.get();
  std::int32_t id = garage ? garage->CurrentBikeId() : -1;
  _Motor* entry = GarageManager::OwnershipOf(id);
  // A bike without an ownership entry is treated like a locked one: nothing is saved and the
  // garage view stays.
  if (!entry || !entry->Active) {
    engine::Log("LOCK!");
    return;
  }
  Config::_StateSceneMotor = StateSceneMotor::SelecLevel;
  Config::_States = STATES::GaraMotor;
  Manager* manager = Manager::instance.get();
  manager->dataMotor.currentMotor = id;
  // The bike chosen is the one the next launch starts with too.
  manager->SaveDataMotor();
  ChangeUI(StateSceneMotor::SelecLevel);
}

// Index 0 is the garage view's icon and 1 the level selection's. When the list is short or the
// entry empty, the back button keeps the picture it has.
void UIGarageManager::SetBackIcon(size_t index) {
  engine::Image* back = BtnBack.get();
  if (back && index < Icon.size() && Icon[index]) back->sprite = Icon[index]->sprite;
}

// The argument is the screen to open, while the value stored at the end of a case is the next step
// back. Play passes SelecLevel, which stores Menu; Back then passes Menu, which stores Home; the
// next Back passes Home and loads the menu scene.
void UIGarageManager::ChangeUI(StateSceneMotor state) {
  switch (state) {
    case StateSceneMotor::SelecLevel:
      SetActive(UIController, false);
      SetActive(Garage, false);
      SetActive(Player, false);
      SetActive(UISelectLevel, true);
      SetBackIcon(1);
      if (engine::Text* caption = TextBtn.get()) caption->text = "MODE SELECTION";
      Config::_StateSceneMotor = StateSceneMotor::Menu;
      break;
    case StateSceneMotor::Menu:
      SetActive(UIController, true);
      SetActive(Garage, true);
      SetActive(Player, true);
      SetActive(UISelectLevel, false);
      SetBackIcon(0);
      if (engine::Text* caption = TextBtn.get()) caption->text = "HOME";
      Config::_StateSceneMotor = StateSceneMotor::Home;
      break;
    case StateSceneMotor::Home:
      engine::Scenes::LoadScene(Constant::SCENECHARACTER);
      break;
  }
}

void UIGarageManager::OnClickBack() {
  engine::Ref<UIGarageManager> self(this);
  // Where back leads is fixed by the press, so two presses while an ad is up go back one step each time
  // they are seen, never past a screen the player did not see.
  StateSceneMotor state = Config::_StateSceneMotor;
  ads::ShowAdUnit(
      [self, state] {
        // Two presses in the level selection both capture Menu. The first callback moves the
        // stored state on to Home, so the second finds a mismatch and does nothing.
        if (UIGarageManager* ui = self.get(); ui && Config::_StateSceneMotor == state) ui->ChangeUI(state);
      },
      Constant::FA_BACK);
}

void UIGarageManager::OnClickSetting() {
  engine::Ref<UIGarageManager> self(this);
  ads::ShowAdUnit(
      [self] {
        if (UIGarageManager* ui = self.get()) SetActive(ui->UISetting, true);
      },
      Constant::FA_SETTING);
}

void UIGarageManager::OnClickCloseUI(engine::GameObject* panel) {
  popup_actions::CloseAfterAd(panel, "UIGarageManager");
}

void UIGarageManager::OnclickGetCoin(std::int32_t amount) { popup_actions::GetCoinByVideo(*this, amount); }

// The index picks both the mode and the visible list. A value other than 0 or 1 keeps the mode but
// still switches the lists, so -1 hides them all.
void UIGarageManager::OnClickSelectionMode(std::int32_t index) {
  if (index == 0) Config::_Mode = MODE::FreeMode;
  if (index == 1) Config::_Mode = MODE::StuntMode;
  for (size_t k = 0; k < UIContenLevel.size(); ++k) SetActive(UIContenLevel[k], static_cast<std::int32_t>(k) == index);
}

void UIGarageManager::initLevelF() {
  InitLevels(LevelButtonFree, GameConfigration::CurrentLevelFree(), GameConfigration::LevelClearFree(), "free");
}

void UIGarageManager::InitLevelS() {
  InitLevels(LevelButtonStunt, GameConfigration::CurrentLevelStunt(), GameConfigration::LevelClearStunt(), "stunt");
}

void UIGarageManager::InitLevels(const std::vector<engine::Ref<engine::GameObject>>& buttons, std::int32_t current,
                                 std::int32_t cleared, const char* mode) {
  const auto count = static_cast<std::int32_t>(buttons.size());
  engine::Image* currentImage = nullptr;
  // The stored level is checked against the buttons before it is used as an index. A value out of
  // range costs only the current mark; the locking below still runs.
  if (current >= 0 && current < count) {
    currentImage = ButtonImage(buttons[static_cast<size_t>(current)].get());
  } else {
    engine::Log(std::string("UIGarageManager: the stored current ") + mode + " level " + std::to_string(current) +
                " is not one of its " + std::to_string(count) + " levels; none is marked current");
  }
  // A missing entry in IconLevel yields an empty picture, so a short list never causes a read past
  // its end.
  auto picture = [this](size_t i) { return i < IconLevel.size() && IconLevel[i] ? IconLevel[i]->sprite : engine::Picture(); };
  for (std::int32_t k = 0; k < count; ++k) {
    engine::GameObject* object = buttons[static_cast<size_t>(k)].get();
    // An empty entry is passed over but keeps its number, so the levels after it do not shift.
    if (!object) continue;
    engine::Button* button = object->GetComponent<engine::Button>();
    // The level equal to cleared is open too: with cleared at 2 and five buttons, levels 0 to 2
    // can be pressed and 3 and 4 are locked.
    if (k > cleared) {
      if (engine::Image* image = ButtonImage(object)) image->sprite = picture(2);
      if (button) button->interactable = false;
    } else {
      if (button) button->interactable = true;
      if (currentImage) currentImage->sprite = picture(k == cleared ? 0 : 1);
    }
  }
}

// Serves the buttons of both modes; the mode in force at the press decides which list bounds the
// index and which record is written.
void UIGarageManager::OnclickSetLevelF(std::int32_t index) {
  MODE mode = Config::_Mode;
  if (mode != MODE::FreeMode && mode != MODE::StuntMode) return;
  const auto& buttons = mode == MODE::FreeMode ? LevelButtonFree : LevelButtonStunt;
  if (index < 0 || index >= static_cast<std::int32_t>(buttons.size())) {
    engine::Log("UIGarageManager: there is no level " + std::to_string(index) + " to choose");
    return;
  }
  engine::Ref<UIGarageManager> self(this);
  // Mode and index are copied at the press. If the player changes tab while the ad is pending, the
  // level still goes to the mode it was chosen in.
  ads::ShowAdUnit(
      [self, mode, index] {
        if (mode == MODE::FreeMode) {
          GameConfigration::SetCurrentLevelFree(index);
        } else {
          GameConfigration::SetCurrentLevelStunt(index);
        }
        // The mode is put back before the loading panel appears, because that panel's loader picks
        // the ride scene by it. The choice is stored even if this screen has gone; only the panel
        // needs it alive.
        Config::_Mode = mode;
        if (UIGarageManager* ui = self.get()) SetActive(ui->UILoading, true);
      },
      Constant::FA_SELCTLEVEL);
}

// The list's order is the priority: with the rating and the settings both open, the rating is
// returned and so closes first.
engine::GameObject* UIGarageManager::TopPopup() const {
  for (const auto* panel : {&UIRate, &UIGetCoin, &UISetting})
    if (IsShown(*panel)) return panel->get();
  return nullptr;
}

void UIGarageManager::HandleKeys() {
  using engine::Input;
  using engine::Key;
  // Once the loading panel is up no key acts, Escape included, so the ride being opened cannot be
  // interrupted by a step back or a purchase.
  if (IsShown(UILoading)) return;
  engine::GameObject* popup = TopPopup();
  if (Input::GetKeyDown(Key::Escape)) {
    if (popup) {
      OnClickCloseUI(popup);
    } else {
      OnClickBack();
    }
    // Escape uses up the frame: a Return or B pressed in the same frame is not also acted on.
    return;
  }
  // The shortcuts belong to the garage view alone. Without this test a key could play or buy a
  // bike behind a pop-up or from the level selection.
  if (popup || !IsShown(UIController)) return;
  // Each shortcut also needs its own button on show, so a key can do no more than a press could at
  // that moment.
  if ((Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::E)) && IsShown(BtnPlay)) OnClickPlayGame();
  GarageManager* garage = Config::garageManager.get();
  if (!garage) return;
  if (Input::GetKeyDown(Key::B) && IsShown(BtnBuy)) garage->UnlockByCoin();
  if (Input::GetKeyDown(Key::V) && IsShown(BtnReward)) garage->UnlockByVideo();
}
