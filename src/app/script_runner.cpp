// The --script option: reading a run script, and playing it frame by frame.
#include "app/script_runner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/service_switches.h"
#include "monetisation/ads_front.h"
#include "platform/ads.h"
#include "platform/ui.h"

namespace app {
namespace {

using Kind = ScriptStep::Kind;

// Turns a JSON list of steps into input, UI, scene and ad calls made during the frame loop.
// ReadScriptFile loads the text and ParseScript checks it through ParseStep, refusing the whole
// list at the first bad step. ScriptRunner then works through its steps in the Input phase:
// Perform returns false while a wait is pending and true once a step is over, even a failed one.
// Key state carries over between frames in held_ and tapped_, and failures met while playing
// gather in errors_ for the report.
bool IsAxis(const std::string& name) { return name == "Horizontal" || name == "Vertical"; }

// "Jump" is the space bar; everything else is a key by its name.
engine::Key KeyNamed(const std::string& name) { return name == "Jump" ? engine::Key::Space : engine::KeyFromName(name); }

// A key counts as an action only if it stands here. A new name also needs a branch in ParseStep
// that sets step.kind, and a place in the "no action" message, which repeats the list by hand.
const std::vector<std::string> kActions = {"wait", "frames", "click", "down", "up", "hold", "release", "press",
                                           "joystick", "log", "scene", "ad", "network", "ad_fill"};

// Works in three passes: find the single action key, refuse keys that do not belong to it, then
// read its argument. On false, error holds the reason without a step number, which ParseScript
// puts in front.
bool ParseStep(const engine::Json& j, ScriptStep& step, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  std::string action;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Other keys are passed over here; the second loop judges them once the action is known.
    if (std::find(kActions.begin(), kActions.end(), it.key()) == kActions.end()) continue;
    if (!action.empty()) {
      error = "two actions, '" + action + "' and '" + it.key() + "'";
      return false;
    }
    action = it.key();
  }
  if (action.empty()) {
    error = "no action (one of wait, frames, click, down, up, hold, release, press, joystick, log, scene, ad, "
            "network, ad_fill)";
    return false;
  }
  std::vector<std::string> allowed = {action};
  if (action == "hold") allowed.push_back("value");
  if (action == "joystick") allowed.insert(allowed.end(), {"x", "y"});
  if (action == "ad") allowed.push_back("position");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      error = "'" + it.key() + "' does not go with '" + action + "'";
      return false;
    }
    // The one companion key that holds text; it must leave the loop before the number check below.
    if (it.key() == "position") {
      if (!it->is_string()) {
        error = "'position' must be a text";
        return false;
      }
      continue;
    }
    // An axis or a stick reads -1..1; a number outside would only overflow the float it goes into.
    if (it.key() != action && (!it->is_number() || std::fabs(it->get<double>()) > 1.0)) {
      error = "'" + it.key() + "' must be a number from -1 to 1";
      return false;
    }
  }
  const engine::Json& arg = j[action];
  if (action == "wait" || action == "frames") {
    // The command line's limits: a whole frame count, a length of time a counter can hold.
    double number = arg.is_number() ? arg.get<double>() : -1;
    bool whole = std::floor(number) == number;
    if (!arg.is_number() || number < 0 || number > 1e15 || (action == "frames" && !whole)) {
      error = "'" + action + "' needs " + (action == "frames" ? "a whole number" : "a number") + " from 0 to 1e15";
      return false;
    }
    // Both fields are filled for either kind, but Perform compares only the one that fits: wait
    // 2.5 keeps seconds at 2.5, while frames 2.5 was refused above.
    step.kind = action == "wait" ? Kind::Wait : Kind::Frames;
    step.seconds = arg.get<double>();
    step.frames = static_cast<long>(arg.get<double>());
    return true;
  }
  // Every action but wait and frames takes a text that is not empty, log included.
  if (!arg.is_string() || arg.get<std::string>().empty()) {
    error = "'" + action + "' needs a text";
    return false;
  }
  step.text = arg.get<std::string>();
  if (action == "click") step.kind = Kind::Click;
  if (action == "down") step.kind = Kind::Down;
  if (action == "up") step.kind = Kind::Up;
  if (action == "log") step.kind = Kind::Log;
  if (action == "scene") step.kind = Kind::Scene;
  if (action == "ad") {
    if (step.text != "interstitial" && step.text != "rewarded") {
      error = "'ad' is interstitial or rewarded";
      return false;
    }
    step.kind = step.text == "interstitial" ? Kind::Interstitial : Kind::Rewarded;
    // The text has served to pick the kind and now becomes the ad position, so this must follow
    // the line above. {"ad": "rewarded"} ends as Rewarded with the text "Script".
    step.text = j.value("position", std::string("Script"));
  }
  if (action == "network" || action == "ad_fill") {
    if (step.text != "on" && step.text != "off") {
      error = "'" + action + "' is on or off";
      return false;
    }
    step.kind = action == "network" ? Kind::Network : Kind::AdFill;
    step.value = step.text == "on" ? 1.0f : 0.0f;
  }
  if (action == "joystick") {
    step.kind = Kind::Stick;
    // A missing coordinate counts as 0, so x 0.5 alone drags to (0.5, 0), and a joystick step with
    // neither lets the stick go in Perform.
    step.stick = engine::Vec2(j.value("x", 0.0f), j.value("y", 0.0f));
  }
  if (action == "hold" || action == "release" || action == "press") {
    bool axis = IsAxis(step.text);
    step.key = KeyNamed(step.text);
    // An axis name need not be a key, so the lookup result matters only for the other names.
    if (!axis && step.key == engine::Key::Unknown) {
      error = "'" + step.text + "' is neither an input axis nor a key";
      return false;
    }
    if (action == "press" && axis) {
      error = "'press' takes a key; hold and release an axis";
      return false;
    }
    // Only hold may carry a value, and only an axis hold uses it; without one the axis goes to 1.
    step.value = j.value("value", 1.0f);
    if (action == "hold") step.kind = axis ? Kind::HoldAxis : Kind::HoldKey;
    if (action == "release") step.kind = axis ? Kind::ReleaseAxis : Kind::ReleaseKey;
    if (action == "press") step.kind = Kind::Press;
  }
  return true;
}

}  // namespace

std::string ScriptStep::Describe() const {
  switch (kind) {
    case Kind::Wait: return "wait " + std::to_string(seconds);
    case Kind::Frames: return "frames " + std::to_string(frames);
    case Kind::Click: return "click '" + text + "'";
    case Kind::Down: return "down '" + text + "'";
    case Kind::Up: return "up '" + text + "'";
    case Kind::HoldAxis:
    case Kind::HoldKey: return "hold '" + text + "'";
    case Kind::ReleaseAxis:
    case Kind::ReleaseKey: return "release '" + text + "'";
    case Kind::Press: return "press '" + text + "'";
    case Kind::Stick: return "joystick '" + text + "'";
    case Kind::Log: return "log";
    case Kind::Scene: return "scene '" + text + "'";
    case Kind::Interstitial: return "interstitial at '" + text + "'";
    case Kind::Rewarded: return "rewarded video at '" + text + "'";
    case Kind::Network: return std::string("network ") + (value > 0 ? "on" : "off");
    case Kind::AdFill: return std::string("ad fill ") + (value > 0 ? "on" : "off");
  }
  // Reached only by a kind that has no case above.
  return "?";
}

// An empty result can mean a failure or an empty list, so the caller must look at error. It is
// left untouched on success and therefore has to be empty on entry.
std::vector<ScriptStep> ParseScript(const engine::Json& script, std::string& error) {
  if (!script.is_array()) {
    error = "a script is a JSON list of steps";
    return {};
  }
  std::vector<ScriptStep> steps;
  for (size_t i = 0; i < script.size(); ++i) {
    ScriptStep step{};
    if (!ParseStep(script[i], step, error)) {
      error = "step " + std::to_string(i + 1) + ": " + error;
      return {};
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, bool quitWhenDone)
    : steps_(std::move(steps)), quitWhenDone_(quitWhenDone) {}

// RunPhase moves next_ on only after Perform returns, so next_ is still this step's index, and
// adding 1 gives the same numbering as ParseScript's messages.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& why) {
  std::string line = "step " + std::to_string(next_ + 1) + " (" + step.Describe() + "): " + why;
  errors_.push_back(line);
  engine::Log("script: " + line);
}

bool ScriptRunner::Perform(const ScriptStep& step) {
  engine::Engine& engine = engine::Engine::current();
  engine::InputState& input = engine.input();
  std::string why;
  switch (step.kind) {
    case Kind::Wait:
    case Kind::Frames:
      // The target is set on the first call only; setting it again each frame would push the end
      // away forever. Frames 3 reached at frame count 10 waits for 13, and the steps after it run
      // in that same frame.
      if (!waiting_) {
        waiting_ = true;
        waitUntil_ = engine.clock().unscaledTime() + step.seconds;
        waitUntilFrame_ = engine.clock().frameCount() + step.frames;
      }
      // A hair of slack, so a wait of a whole number of frames ends on that frame despite rounding.
      if (step.kind == Kind::Wait ? engine.clock().unscaledTime() + 1e-6 < waitUntil_
                                  : engine.clock().frameCount() < waitUntilFrame_)
        return false;
      waiting_ = false;
      return true;
    case Kind::Click:
      if (!engine::ui::Click(step.text, &why)) Fail(step, why);
      return true;
    case Kind::Down:
      if (!engine::ui::PointerDown(step.text, &why)) Fail(step, why);
      return true;
    case Kind::Up:
      if (!engine::ui::PointerUp(step.text, &why)) Fail(step, why);
      return true;
    case Kind::HoldAxis:
      input.SetAxisOverride(step.text, step.value);
      return true;
    case Kind::ReleaseAxis:
      input.ClearAxisOverride(step.text);
      return true;
    case Kind::HoldKey:
      // A key is listed once however often it is held, so a single release ends it.
      if (std::find(held_.begin(), held_.end(), step.key) == held_.end()) held_.push_back(step.key);
      input.SetKey(step.key, true);
      return true;
    case Kind::ReleaseKey:
      held_.erase(std::remove(held_.begin(), held_.end(), step.key), held_.end());
      input.SetKey(step.key, false);
      return true;
    case Kind::Press:
      // The key goes down now and comes up at the start of the next Input phase, unless it is also
      // held.
      tapped_.push_back(step.key);
      input.SetKey(step.key, true);
      return true;
    case Kind::Stick:
      // A stick at exactly (0, 0) means release; any other position is a drag.
      if (step.stick == engine::Vec2(0.0f) ? !engine::ui::ReleaseJoystick(step.text, &why)
                                           : !engine::ui::DragJoystick(step.text, step.stick, &why))
        Fail(step, why);
      return true;
    case Kind::Log:
      engine::Log("script: " + step.text);
      return true;
    case Kind::Scene:
      // Nothing here waits for the scene: the next step follows in the same frame unless a wait
      // stands between them.
      engine.scenes().LoadScene(step.text);
      return true;
    case Kind::Interstitial:
      // The callback keeps its own copy of the position, so it does not depend on the step when it
      // runs. The script moves on without waiting for it.
      ads::ShowAdUnit([position = step.text] { engine::Log("script: the step after the interstitial at " + position + " ran"); },
                      step.text);
      return true;
    case Kind::Rewarded:
      ads::ShowRewardVideo([position = step.text] { engine::Log("script: the reward at " + position + " was granted"); },
                           step.text);
      return true;
    case Kind::Network:
      SetNetworkOn(engine, step.value > 0);
      return true;
    case Kind::AdFill:
      engine.ads().SetFillEnabled(step.value > 0);
      return true;
  }
  return true;
}

// Taps are released and holds renewed before the check for the end, so a press in the last step
// still comes up and held keys stay down after the script is over. Steps then run until one has to
// wait, so clicks in a row share one frame.
void ScriptRunner::RunPhase(engine::FramePhase phase, engine::Engine& engine) {
  if (phase != engine::FramePhase::Input) return;
  engine::InputState& input = engine.input();
  for (engine::Key key : tapped_)
    if (std::find(held_.begin(), held_.end(), key) == held_.end()) input.SetKey(key, false);
  tapped_.clear();
  for (engine::Key key : held_) input.SetKey(key, true);  // a window's input source may have written over it
  if (done()) return;
  while (!done() && Perform(steps_[next_])) ++next_;
  // Comes up only in the frame that finishes the last step, since later calls return above.
  if (done() && quitWhenDone_) engine.Quit();
}

// Reading, JSON parsing and step checking all report through the one error string, and each stage
// runs only if the one before left it empty.
std::vector<ScriptStep> ReadScriptFile(const std::string& file) {
  std::ifstream in(file);
  std::string error;
  std::vector<ScriptStep> steps;
  if (!in) {
    error = "cannot be read";
  } else {
    std::stringstream text;
    text << in.rdbuf();
    engine::Json json = engine::ParseJsonText(text.str(), error);
    if (error.empty()) steps = ParseScript(json, error);
  }
  if (!error.empty()) {
    // Nothing of the game has run yet; a run with a broken script must not look like a passing one.
    std::cerr << "motorbike: --script " << file << ": " << error << '\n';
    std::exit(2);
  }
  return steps;
}

void AddScriptRunner(Program& program) {
  // The runner itself is installed with the other subsystems (subsystems.cpp).
  program.options.push_back({"--script", true, "run a JSON list of timed steps (clicks, input, waits); the run ends with it"});
  // A run that has no ScriptRunner installed gets no "script" entry at all, rather than one with
  // zeros.
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    ScriptRunner* runner = engine.subsystem<ScriptRunner>();
    if (!runner) return;
    report["script"] = {{"steps", runner->stepCount()}, {"completed", runner->completed()}, {"errors", runner->errors()}};
  });
}

}  // namespace app
