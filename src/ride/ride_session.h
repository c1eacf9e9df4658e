// RideSession: what one try at a level keeps across the scene reloads inside it. A respawn reloads the ride
// scene through the in-game loading panel, as a dead zone does; the session tells the new scene to put the
// bike at the checkpoint and to carry on the clock. Any other reload (a dead zone, Replay, Next, a new
// level) starts a fresh try. Installed with the run's services (app::InstallSubsystems); in no phase.
#pragma once

#include <optional>
#include <string>

#include "core/enums.h"
#include "platform/engine.h"
#include "platform/mathf.h"
#include "ride/best_times.h"

struct RideSession final : engine::Subsystem {
  // Set by a respawn just before the reload; taken by the next ride start of the same level.
  struct Resume {
    MODE mode = MODE::FreeMode;
    int levelIndex = 0;
    std::optional<engine::Vec3> checkpoint;  // none: back to the spawn
    long steps = 0;                          // physics steps already on the clock
  };
  std::optional<Resume> resume;
  bool respawned = false;                 // this try has been put back at least once
  std::optional<FinishResult> lastFinish;  // the latest finish, for the win panel and the report
  std::string ghostFolder;                // where the best rides' recordings live; empty: none are kept

  static RideSession& Of(engine::Engine& engine);
};
