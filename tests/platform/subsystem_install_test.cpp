// Subsystems are installed once, in the program's order, and never made on first use: a sound made inside
// a subsystem's hook (a crash sound from a contact) plays through the installed audio, code that needs a
// subsystem nobody installed stops with an error naming it, and nothing is installed while a frame runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/physics_world.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

// Stands for the physics world delivering a collision: it makes an object with a sound during its hook.
class ContactsThatMakeASound final : public engine::Subsystem {
 public:
  void RunPhase(engine::FramePhase, engine::Engine& engine) override {
    if (made) return;
    made = true;
    engine::GameObject& object = engine.world().CreateObject("Crash");
    source = &object.AddComponent<engine::AudioSource>();
    source->PlayOneShot(engine::AudioClip::Find("crash"));
  }
  bool made = false;
  engine::AudioSource* source = nullptr;
};

// Any subsystem after it in the same phase.
class Bystander final : public engine::Subsystem {
 public:
  void RunPhase(engine::FramePhase phase, engine::Engine&) override { visits += phase == engine::FramePhase::Contacts; }
  int visits = 0;
};

// Tries to install a subsystem from inside a frame.
class LateInstaller final : public engine::Subsystem {
 public:
  void RunPhase(engine::FramePhase, engine::Engine& engine) override {
    try {
      engine.Install(std::make_unique<Bystander>(), {});
    } catch (const std::logic_error& e) {
      refusal = e.what();
    }
  }
  std::string refusal;
};

class SubsystemInstallTest : public testing_support::SceneFixture {};

TEST_F(SubsystemInstallTest, ASoundMadeDuringAHookPlaysThroughTheInstalledAudio) {
  auto& contacts = engine().Install(std::make_unique<ContactsThatMakeASound>(), {engine::FramePhase::Contacts});
  auto& bystander = engine().Install(std::make_unique<Bystander>(), {engine::FramePhase::Contacts});
  Step(3);  // the first fixed step comes in the second frame
  ASSERT_TRUE(contacts.made);
  EXPECT_TRUE(contacts.source->isPlaying());
  EXPECT_EQ(engine().Require<engine::AudioSystem>().sourceCount(), 1);
  EXPECT_EQ(bystander.visits, 2) << "one visit per fixed step, the step that made the sound included";
}

TEST_F(SubsystemInstallTest, NothingIsInstalledTwiceOrWhileAFrameRuns) {
  EXPECT_THROW(engine().Install(std::make_unique<engine::UiSystem>(), {engine::FramePhase::Ui}), std::logic_error);
  auto& late = engine().Install(std::make_unique<LateInstaller>(), {engine::FramePhase::Update});
  Step();
  EXPECT_NE(late.refusal.find("while a frame runs"), std::string::npos) << late.refusal;
  EXPECT_EQ(engine().subsystem<Bystander>(), nullptr);
}

// A lookup's answer is kept for its type, so one asked before an install must not stay "none" after it,
// nor one engine's answer be given in the next.
TEST(SubsystemLookupTest, ALookupBeforeAnInstallFindsItAfterwardsAndEachEngineHasItsOwn) {
  {
    engine::Engine engine;
    EXPECT_EQ(engine.subsystem<Bystander>(), nullptr);
    EXPECT_EQ(engine.subsystem<engine::Subsystem>(), nullptr);
    auto& installed = engine.Install(std::make_unique<Bystander>(), {});
    EXPECT_EQ(engine.subsystem<Bystander>(), &installed);
    EXPECT_EQ(engine.subsystem<engine::Subsystem>(), &installed) << "found through its base class too";
    auto& other = engine.Install(std::make_unique<LateInstaller>(), {});
    EXPECT_EQ(engine.subsystem<LateInstaller>(), &other);
    EXPECT_EQ(&engine.Require<Bystander>(), &installed);
  }
  engine::Engine next;
  EXPECT_EQ(next.subsystem<Bystander>(), nullptr) << "the last engine's subsystem is gone with it";
  auto& again = next.Install(std::make_unique<Bystander>(), {});
  EXPECT_EQ(next.subsystem<Bystander>(), &again);
}

// An Engine with its component types but no subsystems: each use names what is missing.
TEST(SubsystemMissingTest, UseWithoutTheSubsystemNamesIt) {
  struct Case {
    const char* use;
    std::function<void(engine::GameObject&)> act;
    const char* missing;
  };
  const Case cases[] = {
      {"a sound source", [](engine::GameObject& o) { o.AddComponent<engine::AudioSource>(); }, "AudioSystem"},
      {"a body", [](engine::GameObject& o) { o.AddComponent<engine::Rigidbody>(); }, "PhysicsWorld"},
      {"a ray cast",
       [](engine::GameObject&) {
         engine::RaycastHit hit;
         engine::Physics::Raycast(engine::Vec3(0.0f), engine::Vec3(0, -1, 0), hit);
       },
       "PhysicsWorld"},
      {"a canvas", [](engine::GameObject& o) { o.AddComponent<engine::Canvas>(); }, "UiSystem"},
  };
  for (const Case& c : cases) {
    engine::Engine engine;
    app::RegisterGameComponents(engine.components());
    engine.world().SetActiveScene(engine.world().CreateScene("Bare", -1));
    engine::GameObject& object = engine.world().CreateObject("Thing");
    try {
      c.act(object);
      ADD_FAILURE() << c.use << " ran without its subsystem";
    } catch (const engine::MissingSubsystem& e) {
      EXPECT_NE(std::string(e.what()).find(c.missing), std::string::npos) << c.use << ": " << e.what();
    }
  }
}

}  // namespace
