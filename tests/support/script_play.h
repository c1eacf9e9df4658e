// Plays run scripts (the steps of --script) against a test's Engine, frame by frame, to their end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "platform/engine.h"

namespace testing_support {

// The run scripts of one test, each played in the Input phase as the program's runner is: a subsystem is
// installed once, so the scripts a test plays one after another share this one.
class ScriptPlayer final : public engine::Subsystem {
 public:
  app::ScriptRunner& Add(std::vector<app::ScriptStep> steps) {
    runners_.push_back(std::make_unique<app::ScriptRunner>(std::move(steps), false));
    return *runners_.back();
  }
  void RunPhase(engine::FramePhase phase, engine::Engine& engine) override {
    for (auto& runner : runners_) runner->RunPhase(phase, engine);
  }

 private:
  std::vector<std::unique_ptr<app::ScriptRunner>> runners_;
};

// Every step must succeed; a script still running after 6000 frames fails the test.
inline void PlayScript(engine::Engine& engine, const std::string& script) {
  std::string error;
  auto steps = app::ParseScript(engine::Json::parse(script), error);
  ASSERT_TRUE(error.empty()) << error;
  auto* player = engine.subsystem<ScriptPlayer>();
  if (!player) player = &engine.Install(std::make_unique<ScriptPlayer>(), {engine::FramePhase::Input});
  auto& runner = player->Add(std::move(steps));
  for (int frame = 0; frame < 6000 && !runner.done(); ++frame) engine.StepFrames(1);
  ASSERT_TRUE(runner.done());
  for (const auto& e : runner.errors()) ADD_FAILURE() << e;
}

}  // namespace testing_support
