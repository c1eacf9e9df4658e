// Runs a JSON list of timed steps against the running game (--script FILE): click, press or hold on-screen
// buttons by object path, hold or release an input axis or key, tap a key, drag a stick, wait. The run ends
// when the list does; what failed goes to the log and the --report line.
//
//   [{"wait": 3.5}, {"click": "Canvas/UIMenu/BtnPlay"}, {"hold": "Vertical", "value": 1}, {"frames": 120},
//    {"release": "Vertical"}, {"press": "C"}, {"down": "Canvas/UIController/BtnNitro"}, {"wait": 1},
//    {"up": "Canvas/UIController/BtnNitro"}, {"joystick": "Canvas/Stick", "x": 0, "y": 1}, {"log": "done"},
//    {"scene": "TestTrack"}, {"ad": "interstitial", "position": "Pause"}, {"ad": "rewarded"},
//    {"network": "off"}, {"ad_fill": "on"}]
// "ad" asks through the ads' front door as a screen's button would; "network" and "ad_fill" switch the
// simulated services, so every branch of an ad request can be seen.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/input.h"

namespace app {

struct ScriptStep {
  enum class Kind {
    Wait, Frames, Click, Down, Up, HoldAxis, ReleaseAxis, HoldKey, ReleaseKey, Press, Stick, Log,
    Scene, Interstitial, Rewarded, Network, AdFill
  };
  Kind kind;
  std::string text;  // the path, axis name, log line, scene name or ad position
  engine::Key key = engine::Key::Unknown;
  float value = 1.0f;
  engine::Vec2 stick{0.0f};
  double seconds = 0.0;
  long frames = 0;
  std::string Describe() const;
};

// The steps of a script; an empty list and the first problem found when the script is malformed.
std::vector<ScriptStep> ParseScript(const engine::Json& script, std::string& error);

// The steps of a script file; a broken file ends the program (exit code 2) before the game runs.
std::vector<ScriptStep> ReadScriptFile(const std::string& file);

// Plays the steps at the start of each frame, as input does. Waits are real (unscaled) seconds or frames.
class ScriptRunner final : public engine::Subsystem {
 public:
  explicit ScriptRunner(std::vector<ScriptStep> steps, bool quitWhenDone = true);

  void RunPhase(engine::FramePhase phase, engine::Engine& engine) override;  // Input: the due steps

  bool done() const { return next_ >= steps_.size(); }
  int stepCount() const { return static_cast<int>(steps_.size()); }
  int completed() const { return static_cast<int>(next_); }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  bool Perform(const ScriptStep& step);  // false while the step is waiting
  void Fail(const ScriptStep& step, const std::string& why);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  bool quitWhenDone_;
  bool waiting_ = false;
  double waitUntil_ = 0.0;
  long waitUntilFrame_ = 0;
  std::vector<engine::Key> held_;
  std::vector<engine::Key> tapped_;  // down for this frame only
  std::vector<std::string> errors_;
};

}  // namespace app
