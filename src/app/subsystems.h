// Every subsystem of a run, installed in one written order, each tied to the frame phases it runs in.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "platform/engine.h"

namespace engine {
class AudioBackend;
class SdlWindow;
}  // namespace engine

namespace app {

class ScriptRunner;

// What a run chose for its subsystems; the defaults are a headless run's (silent, no script, no window).
struct SubsystemChoices {
  SubsystemChoices();
  ~SubsystemChoices();
  SubsystemChoices(SubsystemChoices&&) noexcept;
  SubsystemChoices& operator=(SubsystemChoices&&) noexcept;

  std::unique_ptr<engine::AudioBackend> audio;  // none: silent
  std::unique_ptr<ScriptRunner> script;         // none: no run script
  std::unique_ptr<engine::SdlWindow> window;    // none: no renderer and no window input
  bool windowInput = true;                      // with a window: read SDL's keys, pointer and pads
};

// The choices the options ask for: the sound card and the window unless headless (no window when the
// build has no windowed loop), the --script file. False, with the reason, when the window cannot open.
bool ChooseSubsystems(const Options& options, bool windowed, SubsystemChoices& choices, std::string& error);

// Installs the engine's subsystems in their order; call once, before the first frame.
void InstallSubsystems(engine::Engine& engine, SubsystemChoices choices);

}  // namespace app
