// What the program is made of besides the engine and its subsystems (those are installed in one place,
// subsystems.cpp): its component folders, extra command-line options, set-up steps, report figures and the
// windowed loop. GameProgram() lists the game's parts in one written
// order; nothing joins a list from a static initialiser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/engine.h"
#include "platform/fields.h"

namespace engine {
class ComponentRegistry;
}

namespace app {

// Registers a folder's component types (bike/bike_components.h, ...).
using ComponentSet = std::function<void(engine::ComponentRegistry&)>;
// Runs once the Engine and its stores exist, before the first scene loads (backends, run scripts...).
using SetupHook = std::function<void(const Options&, engine::Engine&)>;
// Runs before the Engine exists, once the data folder does; a result ends the program with that exit code
// (a dump of what a store holds, say).
using EarlyCommand = std::function<std::optional<int>(const Options&, const std::string& dataDir)>;
// Adds figures to the --report line (the bike's distance, the frame cost, ...).
using ReportContributor = std::function<void(engine::Engine&, engine::Json&)>;
// Names the scene to start in when the command line names none (a ride chosen on the command line, say);
// asked after the set-up steps, in order; the first name given wins, empty passes.
using FirstSceneChooser = std::function<std::string(const Options&, engine::Engine&)>;
// The windowed loop, provided by the desktop runtime. Returns the exit code.
using WindowedRunner = std::function<int(const Options&, engine::Engine&)>;

struct Program {
  std::vector<ComponentSet> components;  // registered in this order into each Engine
  std::vector<ExtraOption> options;
  std::vector<EarlyCommand> earlyCommands;  // run in this order, before the player's data is opened
  std::vector<SetupHook> setupHooks;  // run in this order
  std::vector<ReportContributor> reportContributors;
  std::vector<FirstSceneChooser> firstScene;
  WindowedRunner windowed;  // empty: a build without a window runs headless
};

// The game: every part below, in this order.
Program GameProgram();

// The parts, each beside the code it belongs to.
void AddAudioReport(Program& program);  // audio_report.cpp
void AddRideOptions(Program& program);  // ride_options.cpp
void AddRideRun(Program& program);      // ride_run.cpp
void AddServices(Program& program);     // services_setup.cpp
void AddScriptRunner(Program& program); // script_runner.cpp
void AddRandomSeed(Program& program);   // random_seed.cpp
void AddWindow(Program& program);       // window_runner.cpp
void AddProfileReport(Program& program); // profile_report.cpp

}  // namespace app
