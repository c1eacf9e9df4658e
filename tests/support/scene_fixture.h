// A small headless world for tests: an Engine with in-memory stores, the scripted device, every component
// type of the game and the subsystems of a headless run (app::InstallSubsystems: UI, physics, silent
// audio, models), scenes built from inline JSON, and fixed 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scenes.h"

namespace testing_support {

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() { StartEngine(); }
  // With the layer names of a settings file, read before the physics world reads its layer rules.
  explicit SceneFixture(std::string layerNamesFile) : layerNamesFile_(std::move(layerNamesFile)) { StartEngine(); }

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

  // A test's own component types: registered now, and again into the Engine each Restart makes.
  using ComponentSet = std::function<void(engine::ComponentRegistry&)>;
  void AddComponents(ComponentSet set) {
    set(engine_->components());
    testComponents_.push_back(std::move(set));
  }

  // Replaces the Engine, as a new run of the program would (the stores can be carried over); the choices
  // give it a sound device or a window.
  void Restart(app::SubsystemChoices choices = {}) {
    engine_.reset();
    StartEngine(std::move(choices));
    for (const auto& set : testComponents_) set(engine_->components());
  }

 private:
  void StartEngine(app::SubsystemChoices choices = {}) {
    engine_ = std::make_unique<engine::Engine>();
    app::PrepareGame(*engine_);
    if (!layerNamesFile_.empty()) engine::layers::LoadNames(layerNamesFile_);
    app::InstallSubsystems(*engine_, std::move(choices));
    auto device = std::make_unique<engine::ScriptedDevice>();
    device_ = device.get();
    engine_->SetDevice(std::move(device));
  }

  std::string layerNamesFile_;
  std::vector<ComponentSet> testComponents_;
  std::unique_ptr<engine::Engine> engine_;
  engine::ScriptedDevice* device_ = nullptr;
};

}  // namespace testing_support
