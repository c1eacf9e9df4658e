// The registry through which the current scene's main components find each other, and the global states
// that survive scene changes. Slots are weak references: a slot of an unloaded scene reads as empty.
#pragma once

#include "core/enums.h"
#include "platform/scene.h"

class UIGameManager;
class UIGarageManager;
class UIMenuController;
class GarageManager;
class GameplayManager;
class LevelFreeManager;
class Itemlevel;
class BikeAnimation;
class CharacterManager;
class PhysicMotor;
class ChangeCamera;
class FinishZone;
class PlayerManager;
class BikeCamera;
class PickMotor;
class SoundManager;
class AnimCoin;

struct Config {
  static inline engine::Ref<UIGameManager> uiGameManager;
  static inline engine::Ref<UIGarageManager> uigGarageManage;
  static inline engine::Ref<UIMenuController> menuController;
  static inline engine::Ref<GarageManager> garageManager;
  static inline engine::Ref<GameplayManager> gameplayManager;
  static inline engine::Ref<LevelFreeManager> levelManager;
  static inline engine::Ref<Itemlevel> itemlevel;
  static inline engine::Ref<BikeAnimation> bikeAnimation;
  static inline engine::Ref<CharacterManager> characterManager;
  static inline engine::Ref<PhysicMotor> physicMotor;
  static inline engine::Ref<ChangeCamera> changeCamera;
  static inline engine::Ref<FinishZone> finishZone;
  static inline engine::Ref<PlayerManager> playerManager;
  static inline engine::Ref<BikeCamera> bikeCamera;
  static inline engine::Ref<PickMotor> pickMotor;
  static inline engine::Ref<SoundManager> soundManager;
  static inline engine::Ref<AnimCoin> animCoin;

  static inline STATEPLAYER _StatePlayer = STATEPLAYER::Getoutmotor;
  static inline STATEGAME _StateGame = STATEGAME::Play;
  static inline MODE _Mode = MODE::FreeMode;
  static inline STATES _States = STATES::HomeMenu;
  static inline PlayerControlEnum PlayerControl = PlayerControlEnum::Motor;
  static inline StateMenu _StateMenu = StateMenu::Menu;
  static inline StateSceneMotor _StateSceneMotor = StateSceneMotor::Home;
  static inline StateItem _StateItem = StateItem::Lock;
  static inline bool UNLOCKALL = false;

  // Every slot and state above back to its start value; a new Engine (a new run) starts with this. A slot
  // added above belongs here too.
  static void Reset();
};
