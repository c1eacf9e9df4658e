// The --report line says what the run heard through: the audio device's description, or "silent".
#include "app/program.h"
#include "platform/audio.h"

namespace app {

void AddAudioReport(Program& program) {
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    engine::AudioSystem* audio = engine.subsystem<engine::AudioSystem>();
    report["audio"] = !audio || audio->silent() ? "silent" : audio->backend()->Describe();
  });
}

}  // namespace app
