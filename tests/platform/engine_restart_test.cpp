// Two Engines one after the other in one process, as a test restarting the game makes them: the second
// starts with empty registries, none of the first one's render, UI, audio, layer or profile state, no
// subsystems until it installs its own, and the game's Config slots and wallet back at their start values.
#include <gtest/gtest.h>

#include <string>

#include "app/game_components.h"
#include "app/subsystems.h"
#include "core/config.h"
#include "core/manager.h"
#include "platform/audio.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/overlay.h"
#include "platform/physics_world.h"
#include "platform/profile.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace {

// Starts an Engine in an inner scope, dirties as much state as it can reach, lets the scope
// destroy it, then builds a second Engine and compares what that one sees with fresh values. The
// second is checked in three stages: bare, after PrepareGame, and after InstallSubsystems, because
// each stage brings in state of its own and a check made too late could not tell it from a leak.
// Leftover exists to be registered in the first Engine alone, so finding it later would show a
// registry that outlived its owner.
class Leftover : public engine::Component {};

constexpr const char* kScene = R"({"objects":[
    {"name":"Cam","components":[{"type":"Camera"},{"type":"AudioListener"}]},
    {"name":"Sun","components":[{"type":"Light"}]},
    {"name":"Box","components":[{"type":"MeshRenderer"},{"type":"BoxCollider"},{"type":"Rigidbody"},
                                {"type":"AudioSource","clip":"coin","playOnAwake":true},{"type":"Leftover"}]},
    {"name":"Canvas","components":[{"type":"Canvas"}]}]})";

TEST(EngineRestartTest, TheSecondEngineStartsWithNoneOfTheFirstOnesState) {
  // Taken before either Engine exists and used with both, so the later zero means the global was
  // cleared, not that the name got a new id.
  const int fog = engine::Shader::PropertyToID("_TestFog");
  // Declared outside the scope so that an overlay callback outliving the first Engine would still
  // count into a live variable.
  int overlayCalls = 0;
  {
    engine::Engine first;
    app::PrepareGame(first);
    first.components().Add<Leftover>("Leftover", engine::NoFields);
    engine::layers::SetName(20, "Scratch");
    app::InstallSubsystems(first, {});
    first.world().SetActiveScene(first.world().CreateScene("Run", -1));
    ASSERT_FALSE(engine::BuildSceneObjects(first.world(), engine::Json::parse(kScene), 0, "run.json").empty());
    // Differs from the 1280 by 720 expected of the second Engine; the default size here would make
    // that later check pass without a reset.
    engine::Screen::SetSize(640, 480);
    engine::Shader::SetGlobalFloat(fog, 0.5f);
    engine::Shader::AddSource("TestOnly", "fragColor = texture(_MainTex, uv);");
    engine::overlay::Register([&overlayCalls](const engine::overlay::OverlayFrame&) { ++overlayCalls; });
    ASSERT_NE(engine::AudioClip::Create("test_made_in_first", {0.1f, 0.2f}, 44100), nullptr);
    first.profiler().TimePhases(true);
    { engine::ProfileZone zone("TestZone"); }
    // These three values are likewise the opposite of what PrepareGame must leave behind.
    Config::_Mode = MODE::MissionMode;
    Config::UNLOCKALL = true;
    Manager::database = Database();
    first.StepFrames(3);
    // Posted after the last stepped frame, so the work is still queued when the first Engine is
    // destroyed.
    first.posts().Post([] { ADD_FAILURE() << "work posted to the first Engine ran in the second"; });
    // Proves the first run really registered a camera and a sound source; without that, the empty
    // lists expected below would prove nothing.
    ASSERT_EQ(engine::RenderScene::cameras().size(), 1u);
    ASSERT_EQ(first.Require<engine::AudioSystem>().sourceCount(), 1);
  }

  engine::Engine second;
  EXPECT_TRUE(second.components().empty()) << "nothing registers itself";
  EXPECT_EQ(second.subsystem<engine::PhysicsWorld>(), nullptr) << "nothing is installed until the program does";
  EXPECT_EQ(second.subsystem<engine::AudioSystem>(), nullptr);
  EXPECT_EQ(Config::_Mode, MODE::MissionMode) << "the game's slots are static until the game starts";

  app::PrepareGame(second);
  EXPECT_NE(second.components().Find("Camera"), nullptr);
  EXPECT_EQ(second.components().Find("Leftover"), nullptr) << "a type registered into the first Engine only";
  EXPECT_EQ(Config::_Mode, MODE::FreeMode);
  EXPECT_FALSE(Config::UNLOCKALL);
  EXPECT_FALSE(Manager::database.has_value()) << "the first run's wallet";

  // Render and UI state.
  EXPECT_TRUE(engine::RenderScene::cameras().empty());
  EXPECT_TRUE(engine::RenderScene::lights().empty());
  EXPECT_TRUE(engine::RenderScene::renderers().empty());
  EXPECT_EQ(engine::Screen::width(), 1280);
  EXPECT_EQ(engine::Screen::height(), 720);
  EXPECT_EQ(engine::Shader::globals().GetFloat(fog), 0.0f);
  EXPECT_EQ(engine::Shader::FindSource("TestOnly"), nullptr);
  EXPECT_EQ(engine::RenderDevice::current(), nullptr);
  // Draws by hand, without stepping a frame, so a callback still registered would raise the count
  // at once.
  engine::overlay::DrawAll({1280, 720, 1.0f});
  EXPECT_EQ(overlayCalls, 0) << "the first Engine's overlay";

  // Audio, layers, profile.
  EXPECT_EQ(engine::AudioClip::Find("test_made_in_first"), nullptr);
  EXPECT_NE(engine::AudioClip::Find("coin"), nullptr) << "the game's own sounds are there in every Engine";
  EXPECT_EQ(engine::layers::NameToLayer("Scratch"), -1);
  EXPECT_EQ(engine::layers::NameToLayer("UI"), 5) << "the built-in names";
  EXPECT_TRUE(second.profiler().zones().empty());
  EXPECT_EQ(second.profiler().frames(), 0);
  EXPECT_FALSE(second.profiler().timingPhases());

  app::InstallSubsystems(second, {});
  EXPECT_EQ(second.Require<engine::AudioSystem>().sourceCount(), 0);
  EXPECT_EQ(second.Require<engine::UiSystem>().screenWidth(), 1280);
  second.StepFrames(2);  // the first Engine's posted work must not run here
}

}  // namespace
