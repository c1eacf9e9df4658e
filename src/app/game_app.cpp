// The program's run: stores, device, settings, first scene, loop, report.
#include "app/game_app.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/data_dir.h"
#include "app/game_components.h"
#include "app/subsystems.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace app {
namespace {

constexpr const char* kApplicationId = "com.motostudio.motorbike";

engine::Json PrefsAsJson(const engine::PrefStore& store) {
  engine::Json out = engine::Json::object();
  // Clang 14 cannot capture a structured binding in a lambda; the pair itself can be.
  for (const auto& entry : store.Entries()) {
    // The value is a variant, and visiting it hands its held type to the JSON, so a number is not
    // turned into text.
    std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
  }
  return out;
}

// Stored or file-given text need not be UTF-8; a broken byte is shown replaced instead of ending the program.
std::string Printable(const engine::Json& json) { return json.dump(-1, ' ', false, engine::Json::error_handler_t::replace); }

}  // namespace

// A failure code from the run is kept as it is; only 0 becomes 1 when keys remain unsaved, so a
// calling script also sees lost data as a failure.
int ExitCodeAfterSaving(const engine::PrefStore& prefs, int code, std::ostream& err) {
  auto unsaved = prefs.UnsavedKeys();
  if (unsaved.empty()) return code;
  err << "motorbike: the player's data could not be saved:";
  for (const auto& key : unsaved) err << " \"" << key << '"';
  err << '\n';
  return code != 0 ? code : 1;
}

// Whichever limit is met first ends the run, and a negative limit is off. The check comes before
// each step in RunHeadless, so a limit of 0 frames steps none.
bool ReachedLimit(const Options& options, engine::Engine& engine) {
  if (engine.quitRequested()) return true;
  if (options.frames >= 0 && engine.clock().frameCount() >= options.frames) return true;
  // The small tolerance absorbs rounding in summed frame times: 60 frames of 1/60 s may add up to
  // just under 1, which would otherwise cost an extra frame.
  if (options.seconds >= 0 && engine.clock().time() >= options.seconds - 1e-9) return true;
  return false;
}

void RunHeadless(const Options& options, engine::Engine& engine) {
  while (!ReachedLimit(options, engine)) engine.StepFrames(1);
}

int Run(const Options& options, const Program& program) {
  // Taken before any set-up, so wall_seconds covers start-up and the closing save as well as the
  // frames.
  auto wallStart = std::chrono::steady_clock::now();
  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string error;
  if (!EnsureDir(dataDir, error)) {
    std::cerr << "motorbike: " << error << '\n';
    return 1;
  }
  // These run before the store is opened, and the first one to return a code ends the program with
  // it.
  for (const auto& command : program.earlyCommands)
    if (auto code = command(options, dataDir)) return *code;
  std::string storePath = dataDir + "/prefs.sqlite3";
  engine::PrefStoreOpening opening;
  auto prefs = engine::OpenSqlitePrefStore(storePath, &opening);
  if (!prefs) {
    // Without its store the game would lose everything the player earns: refuse to start instead.
    std::cerr << "motorbike: cannot use the player's data in " << storePath << '\n';
    return 1;
  }
  // The dump needs only the store, so it returns before an engine, device or scene exists.
  if (options.prefsDump) {
    std::cout << Printable(PrefsAsJson(*prefs)) << '\n';
    return 0;
  }

  engine::EngineOptions engineOptions;
  if (!options.assetDir.empty()) engineOptions.assetDir = options.assetDir;
  engineOptions.headless = options.headless;
  engine::Engine engine(engineOptions);
  ResetGameState();
  // Component types, preferences, device, layer names and subsystems are all in place before the
  // set-up hooks run and the first scene loads, since its objects may need any of them.
  for (const auto& registerSet : program.components) registerSet(engine.components());
  // The engine takes over the store here, so later code reaches it through engine.prefs().
  engine.SetPrefs(std::move(prefs));
  engine.SetDevice(engine::MakeDesktopDevice(dataDir, kApplicationId));
  if (!opening.keptAs.empty()) {
    engine.device().ShowToast("Your saved data was damaged: " + std::to_string(opening.salvaged) +
                                  " entries were recovered, the damaged file is kept",
                              engine.clock().realtimeSinceStartup());
  }
  engine::layers::LoadNames(engineOptions.assetDir + "/settings/layers.json");
  if (!engine.scenes().LoadBuildList(engineOptions.assetDir + "/settings/build.json")) return 1;
  SubsystemChoices choices;
  if (!ChooseSubsystems(options, static_cast<bool>(program.windowed), choices, error)) {
    std::cerr << "motorbike: " << error << '\n';
    return 1;
  }
  InstallSubsystems(engine, std::move(choices));
  for (const auto& hook : program.setupHooks) hook(options, engine);

  // The scene named on the command line wins, then the first chooser to return a name, then the
  // front of the build list. Once a name is set, the remaining choosers are not called.
  std::string first = options.scene;
  for (const auto& choose : program.firstScene) {
    if (first.empty()) first = choose(options, engine);
  }
  if (first.empty() && !engine.scenes().buildList().empty()) first = engine.scenes().buildList().front();
  if (first.empty() || !engine.scenes().LoadSceneNow(first)) {
    std::cerr << "motorbike: cannot start in scene '" << first << "'\n";
    return 1;
  }

  int code = 0;
  if (!options.headless && program.windowed) {
    code = program.windowed(options, engine);
  } else {
    if (!options.headless) engine::Log("motorbike: this build has no window backend; running headless");
    RunHeadless(options, engine);
  }
  engine.Quit();  // the quit notification is how the game saves on the way out
  // This must follow Quit: the saves made on quitting may themselves fail, and checking earlier
  // would miss them.
  code = ExitCodeAfterSaving(engine.prefs(), code, std::cerr);

  if (options.report) {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::Json report{{"scene", engine.scenes().activeScene().name},
                        {"frames", engine.clock().frameCount()},
                        {"game_seconds", engine.clock().time()},
                        {"wall_seconds", wall}};
    // Contributors run last, on a report that already holds the common figures, and write their
    // own keys into the same object.
    for (const auto& contributor : program.reportContributors) contributor(engine, report);
    std::cout << Printable(report) << '\n';
  }
  return code;
}

}  // namespace app
