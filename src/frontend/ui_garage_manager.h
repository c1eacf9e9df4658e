// The garage's screen: the garage view with the bike buttons, the level selection with its two mode tabs
// and level buttons, the pop-ups (settings, coin offer, rating) and the loading panel that opens the ride.
// Navigation waits for an interstitial; the coin offer pays only for an earned rewarded video. On the
// desktop Escape goes back (or closes the top pop-up), Return or E plays the bike at the stand, B buys it
// and V unlocks it by video.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/enums.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class UIGarageManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<UIGarageManager>& fields);

  engine::Ref<engine::GameObject> UIController;   // garage view: joystick, bike buttons, top bar
  engine::Ref<engine::GameObject> UISelectLevel;  // level selection
  std::vector<engine::Ref<engine::GameObject>> UIContenLevel;  // level lists: 0 free, 1 stunt
  std::vector<engine::Ref<engine::GameObject>> LevelButtonFree;
  std::vector<engine::Ref<engine::GameObject>> LevelButtonStunt;
  std::vector<engine::Ref<engine::Image>> IconLevel;  // 0, 1 unlocked; 2 locked
  engine::Ref<engine::GameObject> UILoading;  // its loader picks the ride scene by mode
  engine::Ref<engine::GameObject> UISetting;
  engine::Ref<engine::GameObject> UIGetCoin;  // offered when a purchase lacks coins
  engine::Ref<engine::GameObject> UIRate;
  engine::Ref<engine::GameObject> BtnPlay, BtnBuy, BtnReward;
  engine::Ref<engine::Text> txtCash;
  engine::Ref<engine::Text> txtReward;  // "watched/needed"
  engine::Ref<engine::Text> txtCoin;
  engine::Ref<engine::Image> ImageBack;
  std::vector<engine::Ref<engine::Image>> Icon;  // back icons: 0 garage view, 1 level selection
  engine::Ref<engine::Text> TextBtn;             // back-button caption
  engine::Ref<engine::GameObject> Garage, Player;
  engine::Ref<engine::Image> BtnBack;  // taken from ImageBack at start

  void Awake() override;
  void Start() override;
  void Update() override;

  void DefaultUI();
  void OnClickPlayGame();
  void ChangeUI(StateSceneMotor state);
  void OnClickBack();
  void OnClickSetting();
  void OnClickCloseUI(engine::GameObject* panel);
  void OnclickGetCoin(std::int32_t amount);
  void OnClickSelectionMode(std::int32_t index);
  void initLevelF();
  void InitLevelS();
  void OnclickSetLevelF(std::int32_t index);
  void SetTextCash();

 private:
  void InitLevels(const std::vector<engine::Ref<engine::GameObject>>& buttons, std::int32_t current, std::int32_t cleared,
                  const char* mode);
  void SetBackIcon(size_t index);
  void HandleKeys();
  engine::GameObject* TopPopup() const;
};
