// A small headless world for tests: an Engine with in-memory stores and the scripted device, scenes built
// from inline JSON, and fixed 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scenes.h"

namespace testing_support {

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() : engine_(std::make_unique<engine::Engine>()) {
    auto device = std::make_unique<engine::ScriptedDevice>();
    device_ = device.get();
    engine_->SetDevice(std::move(device));
  }

  engine::Engine& engine() { return *engine_; }
  engine::World& world() { return engine_->world(); }
  engine::ScriptedDevice& device() { return *device_; }

  // Builds the inline scene as the active scene; fails the test when the data is refused.
  std::vector<engine::GameObject*> Load(const std::string& json, const std::string& name = "Inline") {
    int handle = world().CreateScene(name, -1);
    world().SetActiveScene(handle);
    try {
      return engine::BuildSceneObjects(world(), engine::Json::parse(json), handle, name + ".json");
    } catch (const engine::DataError& e) {
      ADD_FAILURE() << e.what();
      return {};
    }
  }

  void Step(int frames = 1) { engine_->StepFrames(frames); }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

  // Replaces the Engine, as a new run of the program would (the stores can be carried over).
  void Restart() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    auto device = std::make_unique<engine::ScriptedDevice>();
    device_ = device.get();
    engine_->SetDevice(std::move(device));
  }

 private:
  std::unique_ptr<engine::Engine> engine_;
  engine::ScriptedDevice* device_ = nullptr;
};

}  // namespace testing_support
