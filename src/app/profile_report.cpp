// --profile: the engine times every phase of every frame, and the --report line gains, per phase, the mean
// and the worst milliseconds one frame spent in it.
#include "app/program.h"
#include "platform/profile.h"

namespace app {

void AddProfileReport(Program& program) {
  program.options.push_back({"--profile", false, "with --report: per frame phase, the mean and worst milliseconds"});
  program.setupHooks.push_back([](const Options& options, engine::Engine& engine) {
    if (options.HasFlag("--profile")) engine.profiler().TimePhases(true);
  });
  program.reportContributors.push_back([](engine::Engine& engine, engine::Json& report) {
    const engine::Profiler& profiler = engine.profiler();
    if (!profiler.timingPhases()) return;
    engine::Json phases = engine::Json::object();
    long frames = profiler.frames();
    for (int i = 0; i < engine::kFramePhaseCount; ++i) {
      auto phase = static_cast<engine::FramePhase>(i);
      const engine::PhaseTiming& timing = profiler.phase(phase);
      phases[engine::FramePhaseName(phase)] = {
          {"mean_ms", frames > 0 ? 1000.0 * timing.totalSeconds / static_cast<double>(frames) : 0.0},
          {"worst_ms", 1000.0 * timing.worstSeconds}};
    }
    report["profile"] = {{"frames", frames}, {"phases", std::move(phases)}};
  });
}

}  // namespace app
