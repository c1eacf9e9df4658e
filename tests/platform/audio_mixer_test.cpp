// The mixer's decibel parameters: -80 dB silences, 0 dB leaves a sound as it is, groups multiply down the
// tree, and mixer or scene data that names something unknown is refused.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "support/scene_fixture.h"

namespace {

using engine::AudioMixer;
using engine::AudioSource;
using engine::AudioSystem;

// Checks loudness as numbers, without rendering sound: the decibel conversion by itself, then the
// running mixer's levels combined with a source's volume and mute, then the parsing of mixer and
// scene JSON. The fixture's mixer() is the one of the current AudioSystem, so a level set through
// it shows at once in the EffectiveGain of a source built by Source(). The data tests feed bad
// JSON to a local AudioMixer or to BuildSceneObjects and expect a DataError.
TEST(AudioMixerLevels, DecibelsBecomeLinearGain) {
  struct Case {
    float db, gain;
  } cases[] = {{-80.0f, 0.0f}, {-120.0f, 0.0f}, {0.0f, 1.0f}, {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {20.0f, 10.0f}};
  // Gain is 10^(dB/20): -20 dB gives 0.1 and 20 dB gives 10, so levels above 0 dB amplify. At -80
  // dB and below the expected gain is a full 0, which the formula alone would only approach.
  for (const auto& c : cases) EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, 1e-4f) << c.db << " dB";
}

class AudioMixerTest : public testing_support::SceneFixture {
 protected:
  AudioMixer& mixer() { return AudioSystem::current().mixer(); }
  // The output text is pasted in as raw JSON, so a group name must bring its own quotes while null
  // comes without them. Gives null when nothing was loaded.
  AudioSource* Source(const std::string& output) {
    auto roots = Load(R"({"objects":[{"name":"S","components":[{"type":"AudioSource","clip":"coin",
        "playOnAwake":false,"output":)" + output + "}]}]}");
    return roots.empty() ? nullptr : roots[0]->GetComponent<AudioSource>();
  }
};

TEST_F(AudioMixerTest, ExposedParametersAreClampedAndUnknownOnesRefused) {
  struct Case {
    const char* parameter;
    // A level out of range is accepted and pulled into -80..20 dB, so -200 reads back as -80 and
    // 45 as 20.
    float set, expected;
  } cases[] = {{"MusicMaster", -6.0f, -6.0f}, {"SFXMixer", -200.0f, -80.0f}, {"BGMixer", 45.0f, 20.0f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(mixer().SetFloat(c.parameter, c.set)) << c.parameter;
    // Starts at a value no row expects, so a GetFloat that writes nothing cannot pass.
    float db = 1.0f;
    EXPECT_TRUE(mixer().GetFloat(c.parameter, db));
    EXPECT_FLOAT_EQ(db, c.expected) << c.parameter;
  }
  // A refused read must leave the caller's variable as it was.
  float untouched = 123.0f;
  EXPECT_FALSE(mixer().SetFloat("Nope", -80.0f));
  EXPECT_FALSE(mixer().GetFloat("Nope", untouched));
  EXPECT_EQ(untouched, 123.0f);
  // The loop left this parameter at -80, so reading 0 afterwards shows that the override is gone.
  EXPECT_TRUE(mixer().ClearFloat("SFXMixer"));
  float db = 1.0f;
  mixer().GetFloat("SFXMixer", db);
  EXPECT_FLOAT_EQ(db, 0.0f) << "cleared back to the level in the settings";
}

TEST_F(AudioMixerTest, GainOfASourceMultipliesItsVolumeAndEveryGroupAboveIt) {
  AudioSource* sfx = Source(R"("SFX")");
  ASSERT_NE(sfx, nullptr);
  struct Case {
    float master, group, volume;
    bool mute;
    float gain;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, false, 1.0f},          // 0 dB everywhere: the clip as recorded
      {-6.0206f, -6.0206f, 1.0f, false, 0.25f},  // halves multiply
      {0.0f, -80.0f, 1.0f, false, 0.0f},         // the group's -80 dB is silence
      {20.0f, -80.0f, 1.0f, false, 0.0f},        // and no boost above brings it back
      {-80.0f, 0.0f, 1.0f, false, 0.0f},         // the master silences every group
      {0.0f, -20.0f, 0.5f, false, 0.05f},        // the source's own volume on top
      {0.0f, 0.0f, 1.0f, true, 0.0f},            // mute
  };
  for (const auto& c : cases) {
    // Each row sets both levels, the volume and the mute, because the mixer and the source are
    // shared and would otherwise keep the last row's values. For -20 dB on the group and volume
    // 0.5 the gain is 1 * 0.1 * 0.5 = 0.05.
    mixer().SetFloat("MusicMaster", c.master);
    mixer().SetFloat("SFXMixer", c.group);
    sfx->volume = c.volume;
    sfx->mute = c.mute;
    EXPECT_NEAR(sfx->EffectiveGain(), c.gain, 1e-4f) << c.master << " / " << c.group << " dB, volume " << c.volume;
  }
}

TEST_F(AudioMixerTest, MusicGroupIsNotTouchedByTheEffectsLevel) {
  AudioSource* music = Source(R"("BG")");
  ASSERT_NE(music, nullptr);
  mixer().SetFloat("SFXMixer", -80.0f);
  EXPECT_FLOAT_EQ(music->EffectiveGain(), 1.0f);
  mixer().SetFloat("BGMixer", -80.0f);
  EXPECT_FLOAT_EQ(music->EffectiveGain(), 0.0f);
}

TEST_F(AudioMixerTest, SourceWithoutAGroupGoesThroughTheMaster) {
  AudioSource* plain = Source("null");
  ASSERT_NE(plain, nullptr);
  mixer().SetFloat("MusicMaster", -80.0f);
  EXPECT_FLOAT_EQ(plain->EffectiveGain(), 0.0f);
}

TEST(AudioMixerData, MalformedMixersAreRefused) {
  // Each row breaks one rule, in order: no group at all, a group without a name, a second group
  // without a parent, a child listed before its parent, an unknown key, and a name used twice.
  const char* cases[] = {
      R"({"groups": []})",
      R"({"groups": [{"volume": 0}]})",
      R"({"groups": [{"name": "Master"}, {"name": "SFX"}]})",
      R"({"groups": [{"name": "SFX", "parent": "Master"}, {"name": "Master"}]})",
      R"({"groups": [{"name": "Master", "gain": 3}]})",
      R"({"groups": [{"name": "Master"}, {"name": "Master", "parent": "Master"}]})",
  };
  for (const char* text : cases) {
    AudioMixer mixer;
    EXPECT_THROW(mixer.Load(engine::Json::parse(text)), engine::DataError) << text;
  }
}

class AudioSceneDataTest : public testing_support::SceneFixture {};

TEST_F(AudioSceneDataTest, UnknownSoundOrGroupRefusesTheFileNamingTheField) {
  struct Case {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({"type":"AudioSource","clip":"trumpet"})", "clip"},
      {R"({"type":"AudioSource","clip":"coin","output":"Voices"})", "output"},
  };
  for (const auto& c : cases) {
    int scene = world().CreateScene("Bad", -1);
    std::string text = std::string(R"({"objects":[{"name":"S","components":[)") + c.component + "]}]}";
    try {
      engine::BuildSceneObjects(world(), engine::Json::parse(text), scene, "Bad.json");
      // Reached only if the build did not throw; it records the failure and lets the next case
      // run.
      ADD_FAILURE() << "accepted " << c.component;
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
