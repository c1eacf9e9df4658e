// Plays a run script (the steps of --script) against a test's Engine, frame by frame, to its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/script_runner.h"
#include "platform/engine.h"

namespace testing_support {

// Every step must succeed; a script still running after 6000 frames fails the test.
inline void PlayScript(engine::Engine& engine, const std::string& script) {
  std::string error;
  auto steps = app::ParseScript(engine::Json::parse(script), error);
  ASSERT_TRUE(error.empty()) << error;
  auto& runner = engine.AddSubsystem(std::make_unique<app::ScriptRunner>(std::move(steps), false));
  for (int frame = 0; frame < 6000 && !runner.done(); ++frame) engine.StepFrames(1);
  ASSERT_TRUE(runner.done());
  for (const auto& e : runner.errors()) ADD_FAILURE() << e;
}

}  // namespace testing_support
