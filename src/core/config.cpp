// The start values of the slots and states, for each new run.
#include "core/config.h"

// Assigning an empty reference to each slot only unlinks it, since the slots are weak and own
// nothing. The states get the same values as their initialisers in the header, so a changed
// default has to be edited in both places.
void Config::Reset() {
  uiGameManager = {};
  uigGarageManage = {};
  menuController = {};
  garageManager = {};
  gameplayManager = {};
  levelManager = {};
  itemlevel = {};
  bikeAnimation = {};
  characterManager = {};
  physicMotor = {};
  changeCamera = {};
  finishZone = {};
  playerManager = {};
  bikeCamera = {};
  pickMotor = {};
  soundManager = {};
  animCoin = {};

  _StatePlayer = STATEPLAYER::Getoutmotor;
  _StateGame = STATEGAME::Play;
  _Mode = MODE::FreeMode;
  _States = STATES::HomeMenu;
  PlayerControl = PlayerControlEnum::Motor;
  _StateMenu = StateMenu::Menu;
  _StateSceneMotor = StateSceneMotor::Home;
  _StateItem = StateItem::Lock;
  UNLOCKALL = false;
}
