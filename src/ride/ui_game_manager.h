// UIGameManager: the HUD of a ride scene. It owns the panels around the ride (controls, pause, win panel,
// rating, in-game loading) and decides what each button costs in ads before it acts.
#pragma once

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

class UIGameManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<UIGameManager>& fields);
  engine::Ref<engine::GameObject> CanvasMotor;       // the HUD canvas
  engine::Ref<engine::GameObject> CameraMotor;       // the ride's camera rig
  engine::Ref<engine::GameObject> UILoadingReplay;   // a loading cover that HidePannelLoading takes away
  engine::Ref<engine::GameObject> UILoading;         // the in-game loading panel: showing it reloads the ride
  engine::Ref<engine::GameObject> UIWin;             // win panel
  engine::Ref<engine::GameObject> UISetting;         // pause panel with the sound settings
  engine::Ref<engine::GameObject> UIController;      // on-screen riding controls
  engine::Ref<engine::GameObject> UIRate;            // rating panel
  engine::Ref<engine::GameObject> BtnHome;
  engine::Ref<engine::GameObject> BtnNext;
  engine::Ref<engine::GameObject> BtnPause;
  engine::Ref<engine::GameObject> BtnX3;             // the win panel's rewarded-video button
  engine::Ref<engine::Text> textReward;              // the level's CoinBonus
  engine::Ref<engine::Text> textCoin;                // the level's Coin
  engine::Ref<engine::Text> txtCash;                 // the wallet balance
  engine::Ref<engine::Transform> TranCoin;           // where the reward coins start flying
  engine::Ref<engine::AudioSource> AudioBackGroud;   // background music, stopped at the finish

  void Awake() override;
  void Start() override;

  void DefaultUI();
  void SetTextCash();
  void OnClickPause();
  void OnClickCloseUI(engine::GameObject* panel);
  void OnclickReplay();
  void OnclickHome();
  void OnClickGarage();
  void OnclickNext();
  void OnClickX3Coin();
  void HidePannelLoading();

  // The 0-based level indexes after which the rating panel may come up with the win panel.
  static bool checkRate(int IndexLevel);
};
