// Runs the program: chooses the backends, loads the first scene and drives the loop, headless or windowed.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/prefs.h"

namespace app {

// Runs headless frames until the options' limit or a quit request; the shared stop rule of both loops.
bool ReachedLimit(const Options& options, engine::Engine& engine);
void RunHeadless(const Options& options, engine::Engine& engine);

int Run(const Options& options, const Program& program);

// A run whose last writes did not reach storage says so and ends with a failure code.
int ExitCodeAfterSaving(const engine::PrefStore& prefs, int code, std::ostream& err);

}  // namespace app
