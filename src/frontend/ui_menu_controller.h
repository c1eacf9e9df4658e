// The menu scene's controller: the coin balance, the home and rider-selection panels, the pop-ups
// (settings, login reward, coin offer, rating) and the way on to the garage. Navigation waits for an
// interstitial; coin offers and the rider unlock pay only for an earned rewarded video. Escape goes back,
// the arrow keys pick a rider and Return goes on.
#pragma once

#include <cstdint>

#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class UIMenuController : public engine::Component {
 public:
  static void Describe(engine::FieldTable<UIMenuController>& fields);

  engine::Ref<engine::GameObject> UIMenu;             // home: play, settings, daily and coin offers
  engine::Ref<engine::GameObject> UISelectCharacter;  // the rider shop
  engine::Ref<engine::GameObject> UILoading;          // loads the garage
  engine::Ref<engine::GameObject> UISetting;
  engine::Ref<engine::GameObject> UIGetCoin;  // offered when a purchase lacks coins
  engine::Ref<engine::GameObject> UIRate;
  engine::Ref<engine::GameObject> UI7Day;
  engine::Ref<engine::GameObject> BtnDaily;
  engine::Ref<engine::GameObject> BtnBuy;
  engine::Ref<engine::GameObject> BtnReward;
  engine::Ref<engine::GameObject> BtnSelect;
  engine::Ref<engine::Text> txtCash;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetTextCash();
  void DefaultUi();
  void CheckLogin7Day();
  void CheckEnableButton7Day();
  void OnClickPlaySelection();
  void OnClickBack();
  void OnClickSetting();
  void OnClickCloseUI(engine::GameObject* panel);
  void OnClickDaily();
  void OnClickPlay();
  void OnClickUnlockByCoin();
  void OnClickUnlockByVideo();
  void OnclickGetFreeCoin(std::int32_t amount);
  void OnclickGetCoin(std::int32_t amount);

 private:
  void HandleKeys();
  engine::GameObject* TopPopup() const;
};
