// The ride from the command line: --mode/--level store the choice the garage would store and open that
// mode's ride scene; --record/--replay tape the rider's inputs; the --report line gains the ride's outcome:
// mode, level (1-based), finished, crashes (dead zones touched), credited (coins earned this run) and coin
// (the wallet); after a finish also ride_time and new_best, and always best_time and stars once the level
// has a stored best (seconds; stars 0..3).
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/data_dir.h"
#include "app/program.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_stats.h"
#include "core/config.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "platform/time.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/level_free_manager.h"
#include "ride/best_times.h"
#include "ride/physic_motor.h"
#include "ride/ride_session.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"

namespace app {
namespace {

constexpr const char* kRideScenes[] = {"Freemode", "Stuntmode"};

// What the run has seen of the rides, across the scene reloads of retries and Next; lives with the Engine.
struct RideRun final : engine::Subsystem {
  bool autopilot = false;
  std::optional<std::string> recordFile;
  bool replaying = false;
  RideTape tape;
  std::size_t tapePosition = 0;
  bool finished = false;
  int crashes = 0;
  std::optional<std::int32_t> earnedAtStart;  // the wallet's total earned when the first ride began
  std::string firstScene;                     // the ride scene chosen on the command line
};

RideRun& Run() { return *engine::Engine::current().subsystem<RideRun>(); }

const char* ModeName(MODE mode) { return mode == MODE::StuntMode ? "stunt" : "free"; }

// Added to every ride scene as it loads; starts after the ride set-up, so the bike is there.
class RideHarness : public engine::Component {
 public:
  void Start() override {
    RideRun& run = Run();
    if (!run.earnedAtStart && Manager::database) run.earnedAtStart = Manager::database->TotalCoin();
    GameplayManager* gameplay = Config::gameplayManager.get();
    BikeControl* bike = gameplay ? gameplay->Bike.get() : nullptr;
    if (!bike) return;
    engine::GameObject& object = bike->gameObject();
    if (!object.GetComponent<RideStats>()) object.AddComponent<RideStats>();
    bool pilotAdded = false;
    if (run.autopilot && !object.GetComponent<RideAutopilot>()) {
      object.AddComponent<RideAutopilot>();
      pilotAdded = true;
    }
    if (run.recordFile || run.replaying) {
      // The ride's own deck (it tapes every try for the ghost) takes this run's tape instead; it must run
      // after the autopilot, so one that came before a new autopilot is set aside for a fresh one.
      auto* existing = object.GetComponent<RideTapeDeck>();
      if (existing && pilotAdded) {
        existing->setEnabled(false);
        existing = nullptr;
      }
      auto& deck = existing ? *existing : object.AddComponent<RideTapeDeck>();
      deck.tape = &run.tape;
      deck.position = &run.tapePosition;
      deck.startPosition = run.tapePosition;
      deck.recording = run.recordFile.has_value();
    }
  }
  void Update() override {
    RideRun& run = Run();
    if (!counted_ && Config::physicMotor && Config::physicMotor->Dead) {
      counted_ = true;
      ++run.crashes;
    }
    if (Config::finishZone && Config::finishZone->Win && !run.finished) {
      run.finished = true;
      // A rider lets go of the throttle at the line; so does the autopilot, and the tape with it.
      if (GameplayManager* gameplay = Config::gameplayManager.get(); gameplay && gameplay->Bike) {
        if (auto* pilot = gameplay->Bike->GetComponent<RideAutopilot>()) pilot->throttle = 0.0f;
      }
    }
  }
  // The tape is written when the program ends, whatever scene the ride has reached.
  void OnApplicationQuit() override {
    RideRun& run = Run();
    if (!run.recordFile || saved_) return;
    saved_ = true;
    std::string error;
    if (!run.tape.Save(*run.recordFile, error)) std::cerr << "motorbike: --record: " << error << '\n';
  }

 private:
  bool counted_ = false;
  bool saved_ = false;
};

bool ParseLevel(const std::string& text, int& level) {
  try {
    size_t used = 0;
    level = std::stoi(text, &used);
    return used == text.size() && level >= 1;
  } catch (const std::exception&) {
    return false;
  }
}

// Stores the mode and level as the garage does, and opens the mode's ride scene. False on a bad choice.
bool ChooseRide(const std::string& mode, int level) {
  if (mode != "free" && mode != "stunt") {
    std::cerr << "motorbike: --mode takes free or stunt\n";
    return false;
  }
  const bool free = mode == "free";
  Config::_Mode = free ? MODE::FreeMode : MODE::StuntMode;
  if (free) {
    GameConfigration::SetCurrentLevelFree(level - 1);
  } else {
    GameConfigration::SetCurrentLevelStunt(level - 1);
  }
  Run().firstScene = kRideScenes[free ? 0 : 1];
  return true;
}

}  // namespace

void AddRideRun(Program& program) {
  program.options.push_back({"--mode", true, "open a ride: free or stunt (with --level; stored as the garage stores it)"});
  program.options.push_back({"--level", true, "the level number to ride, from 1 (with --mode)"});
  program.options.push_back({"--record", true, "write the rider's inputs, one entry per physics step, to this file at exit"});
  program.options.push_back({"--replay", true, "ride the inputs of a file written by --record (its mode and level too)"});
  program.setupHooks.push_back([](const Options& options, engine::Engine& engine) {
    // The ride's own state for the run; it runs in no phase of the frame.
    RideRun& run = engine.Install(std::make_unique<RideRun>(), {});
    // The best rides' recordings (ghosts) live beside the player's other data.
    RideSession::Of(engine).ghostFolder = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    run.autopilot = options.HasFlag("--autopilot");
    run.recordFile = options.Value("--record");
    std::optional<std::string> mode = options.Value("--mode");
    std::optional<std::string> levelText = options.Value("--level");
    if (auto replay = options.Value("--replay")) {
      std::string error;
      if (!run.tape.Load(*replay, error)) {
        std::cerr << "motorbike: --replay: " << error << '\n';
        std::exit(2);
      }
      run.replaying = true;
      if (!mode) mode = run.tape.mode;
      if (!levelText) levelText = std::to_string(run.tape.level);
      engine.clock().setFixedDeltaTime(run.tape.fixedStep);
    }
    if (mode || levelText) {
      int level = 1;
      if (levelText && !ParseLevel(*levelText, level)) {
        std::cerr << "motorbike: --level takes a level number from 1\n";
        std::exit(2);
      }
      if (!ChooseRide(mode.value_or("free"), level)) {
        std::exit(2);
      }
      run.tape.mode = mode.value_or("free");
      run.tape.level = level;
    }
    run.tape.fixedStep = engine.clock().fixedDeltaTime();
    if (run.recordFile) run.tape.steps.reserve(50u * 60u * 5u);
    engine.scenes().OnSceneLoaded([](const engine::SceneInfo&) {
      if (!Config::gameplayManager) return;
      engine::GameObject& harness = engine::Engine::current().world().CreateObject("Ride harness");
      harness.AddComponent<RideHarness>();
    });
  });
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    RideRun* found = engine.subsystem<RideRun>();
    if (!found) return;
    RideRun& run = *found;
    LevelFreeManager* levels = Config::levelManager.get();
    if (!levels) return;
    report["mode"] = ModeName(levels->_Mode);
    report["level"] = levels->CurrentIndex() + 1;
    report["finished"] = run.finished;
    report["crashes"] = run.crashes;
    if (GameplayManager* gameplay = Config::gameplayManager.get(); gameplay && gameplay->Bike) {
      engine::Vec3 p = gameplay->Bike->transform().position();
      report["bike_position"] = {p.x, p.y, p.z};
    }
    if (const RideSession* session = engine.subsystem<RideSession>(); session && session->lastFinish) {
      report["ride_time"] = session->lastFinish->time;
      report["new_best"] = session->lastFinish->newBest;
    }
    if (LevelBest best = BestTimes::Best(levels->_Mode, levels->CurrentIndex()); best.time) {
      report["best_time"] = *best.time;
      report["stars"] = best.stars;
    }
    if (Manager::database) {
      report["credited"] = Manager::database->TotalCoin() - run.earnedAtStart.value_or(Manager::database->TotalCoin());
      report["coin"] = Manager::database->Coin();
    }
  });
  program.firstScene.push_back([](const Options&, engine::Engine& engine) -> std::string {
    RideRun* run = engine.subsystem<RideRun>();
    return run ? run->firstScene : std::string();
  });
}

}  // namespace app
