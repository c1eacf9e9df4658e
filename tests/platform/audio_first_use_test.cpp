// The first sound of a run may come from inside a subsystem's hook (a crash sound from a contact): the
// audio system is then made on the spot, while the engine is walking its subsystems.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "support/scene_fixture.h"

namespace {

// Stands for the physics world delivering a collision: it makes an object with a sound during its hook.
class ContactsThatMakeASound final : public engine::Subsystem {
 public:
  void DeliverContacts() override {
    if (made) return;
    made = true;
    engine::GameObject& object = engine::Engine::current().world().CreateObject("Crash");
    source = &object.AddComponent<engine::AudioSource>();
    source->PlayOneShot(engine::AudioClip::Find("crash"));
  }
  bool made = false;
  engine::AudioSource* source = nullptr;
};

// Any subsystem after it: the walk goes on past the one that added the audio system.
class Bystander final : public engine::Subsystem {
 public:
  void DeliverContacts() override { ++visits; }
  int visits = 0;
};

class AudioFirstUseTest : public testing_support::SceneFixture {};

TEST_F(AudioFirstUseTest, AudioSystemMadeDuringAHookIsThereAndPlays) {
  auto& contacts = engine().AddSubsystem(std::make_unique<ContactsThatMakeASound>());
  auto& bystander = engine().AddSubsystem(std::make_unique<Bystander>());
  ASSERT_EQ(engine().subsystem<engine::AudioSystem>(), nullptr);
  Step(3);  // the first fixed step comes in the second frame
  ASSERT_TRUE(contacts.made);
  ASSERT_NE(engine().subsystem<engine::AudioSystem>(), nullptr);
  EXPECT_TRUE(contacts.source->isPlaying());
  EXPECT_EQ(engine().subsystem<engine::AudioSystem>()->sourceCount(), 1);
  EXPECT_EQ(bystander.visits, 2) << "one visit per fixed step, the step that made the audio system included";
}

}  // namespace
