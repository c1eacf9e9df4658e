// Runs the program: chooses the backends, loads the first scene and drives the loop, headless or windowed.
#pragma once

#include <functional>
#include <string>

#include "app/command_line.h"
#include "platform/engine.h"
#include "platform/fields.h"

namespace app {

// Adds figures to the --report line (the bike's distance, the frame cost, ...).
using ReportContributor = std::function<void(engine::Engine&, engine::Json&)>;
void AddReportContributor(ReportContributor contributor);

// Runs once the Engine and its stores exist, before the first scene loads (backends, run scripts...).
using SetupHook = std::function<void(const Options&, engine::Engine&)>;
void AddSetupHook(SetupHook hook);

// The scene to start in when the command line names none (a setup hook that opens a ride, say).
void SetFirstScene(std::string name);

// The windowed loop, provided by the desktop runtime. Returns the exit code.
using WindowedRunner = std::function<int(const Options&, engine::Engine&)>;
void SetWindowedRunner(WindowedRunner runner);

// Runs headless frames until the options' limit or a quit request; the shared stop rule of both loops.
bool ReachedLimit(const Options& options, engine::Engine& engine);
void RunHeadless(const Options& options, engine::Engine& engine);

int Run(const Options& options);

}  // namespace app
