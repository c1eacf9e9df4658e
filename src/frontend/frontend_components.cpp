// One line per component type of this folder (the engine's README says how a type registers).
#include "frontend/frontend_components.h"

#include "frontend/audio_manager.h"
#include "frontend/character_manager.h"
#include "frontend/check_available_motor.h"
#include "frontend/debug_manager.h"
#include "frontend/garage_camera.h"
#include "frontend/garage_manager.h"
#include "frontend/loading.h"
#include "frontend/login_manager.h"
#include "frontend/pick_motor.h"
#include "frontend/player_infor.h"
#include "frontend/player_manager.h"
#include "frontend/player_movement.h"
#include "frontend/random_plain.h"
#include "frontend/rate_game.h"
#include "frontend/roate3_d.h"
#include "frontend/sound_manager.h"
#include "frontend/shown_for.h"
#include "frontend/splash_manager.h"
#include "frontend/ui_garage_manager.h"
#include "frontend/ui_login7_day.h"
#include "frontend/ui_menu_controller.h"
#include "platform/component_registry.h"

// Each line ties a C++ type to the name it is registered under. The name is a plain string, so
// renaming a class does not change it, and the string has to be edited separately. A new component
// type of this folder needs both its include above and a line here.
void RegisterFrontendComponents(engine::ComponentRegistry& registry) {
  registry.Add<Loading>("Loading");
  registry.Add<ShownFor>("ShownFor");
  registry.Add<SplashManager>("SplashManager");
  registry.Add<UIMenuController>("UIMenuController");
  registry.Add<PlayerInfor>("PlayerInfor");
  registry.Add<CharacterManager>("CharacterManager");
  registry.Add<LoginManager>("LoginManager");
  registry.Add<UILogin7Day>("UILogin7Day");
  registry.Add<AudioManager>("AudioManager");
  registry.Add<SoundManager>("SoundManager");
  registry.Add<DebugManager>("DebugManager");
  registry.Add<RateGame>("RateGame");
  registry.Add<Roate3D>("Roate3D");
  // NoFields stands in for the field table of a type that has none to offer. Types such as
  // GarageCamera, which declare a Describe function, are added without it.
  registry.Add<RandomPlain>("RandomPlain", engine::NoFields);
  registry.Add<UIGarageManager>("UIGarageManager");
  registry.Add<GarageManager>("GarageManager");
  registry.Add<GarageCamera>("GarageCamera");
  registry.Add<PickMotor>("PickMotor");
  registry.Add<PlayerManager>("PlayerManager", engine::NoFields);
  registry.Add<PlayerMovement>("PlayerMovement");
  // This type declares no Describe: its one list is cleared and refilled by Start, so it needs
  // nothing from scene data.
  registry.Add<CheckAvailableMotor>("CheckAvailableMotor", engine::NoFields);
}
