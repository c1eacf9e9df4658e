// Gives every run its audio and UI: the sound card when there is a window (silence, and one line saying
// so, when none opens), no device headless; and the UI system, whose drawer the window calls.
#include "app/command_line.h"
#include "app/program.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace app {

void AddAudioAndUi(Program& program) {
  program.setupHooks.push_back([](const Options& options, engine::Engine& engine) {
    if (!engine.subsystem<engine::AudioSystem>()) {
      std::unique_ptr<engine::AudioBackend> device;
      if (!options.headless) {
        std::string whyNot;
        device = engine::OpenAudioDevice(whyNot);
        if (!device) engine::Log("audio: " + whyNot + "; the game runs silently");
      }
      engine.AddSubsystem(std::make_unique<engine::AudioSystem>(std::move(device)));
    }
    engine::UiSystem::current();
  });
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    engine::AudioSystem* audio = engine.subsystem<engine::AudioSystem>();
    report["audio"] = !audio || audio->silent() ? "silent" : audio->backend()->Describe();
  });
}

}  // namespace app
