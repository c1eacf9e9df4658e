// One line per component type of this folder (the engine's README says how a type registers).
#include "ride/ride_components.h"

#include "platform/component_registry.h"
#include "ride/anim_coin.h"
#include "ride/dead_zone.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/itemlevel.h"
#include "ride/level_best_badge.h"
#include "ride/level_free_manager.h"
#include "ride/level_par.h"
#include "ride/level_view_distance.h"
#include "ride/physic_motor.h"
#include "ride/ride_progress.h"
#include "ride/win_panel_times.h"
#include "ride/ui_game_manager.h"

// A new component type needs its header included above and its own line here, under the name that
// scene data is to use. Fields and methods reached by name are listed in the type's static
// Describe, as LevelFreeManager does; DeadZone has none and passes NoFields. GhostRide and
// RideTapeDeck are absent because RideProgress adds them in code with AddComponent.
void RegisterRideComponents(engine::ComponentRegistry& registry) {
  registry.Add<AnimCoin>("AnimCoin");
  registry.Add<DeadZone>("DeadZone", engine::NoFields);
  registry.Add<FinishZone>("FinishZone");
  registry.Add<GameplayManager>("GameplayManager");
  registry.Add<Itemlevel>("Itemlevel");
  registry.Add<LevelBestBadge>("LevelBestBadge");
  registry.Add<LevelFreeManager>("LevelFreeManager");
  registry.Add<LevelPar>("LevelPar");
  registry.Add<LevelViewDistance>("LevelViewDistance");
  registry.Add<PhysicMotor>("PhysicMotor");
  registry.Add<RideProgress>("RideProgress");
  registry.Add<UIGameManager>("UIGameManager");
  registry.Add<WinPanelTimes>("WinPanelTimes");
}
