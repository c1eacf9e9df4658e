// The scene and template reader: any file text is built or refused with a DataError, never a crash. The
// input is a scene file; templates "a" and "b" are taken from the same text, so includes reach each other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "platform/engine.h"
#include "platform/scenes.h"

namespace {

engine::Engine& Shared() {
  static engine::Engine* engine = [] {
    engine::EngineOptions options;
    options.headless = true;
    auto* made = new engine::Engine(options);
    app::PrepareGame(*made);
    engine::layers::LoadNames(made->options().assetDir + "/settings/layers.json");
    app::InstallSubsystems(*made, {});  // the headless set, as the program installs it
    return made;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine& engine = Shared();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  engine::Json parsed = engine::ParseJsonText(text, error);
  if (!error.empty()) return 0;
  engine.templates().Add("a", parsed);
  engine.templates().Add("b", parsed.is_object() && parsed.contains("objects") && parsed["objects"].is_array() &&
                                      !parsed["objects"].empty()
                                  ? parsed["objects"][0]
                                  : parsed);
  engine::World& world = engine.world();
  int scene = world.CreateScene("Fuzz", -1);
  world.SetActiveScene(scene);
  try {
    engine::BuildSceneObjects(world, parsed, scene, "fuzz.json");
  } catch (const engine::DataError&) {
  }
  engine.StepFrames(1);
  world.UnloadScene(scene);
  return 0;
}
