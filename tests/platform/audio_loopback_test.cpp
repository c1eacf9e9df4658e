// The real OpenAL Soft mixer on a loopback device: pitch changes the frequency that comes out, and the
// mixer's decibel levels change the amplitude that comes out.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/openal/openal_backend.h"
#include "support/scene_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

constexpr int kLoopbackRate = 44100;

// Made in each test's Engine: a clip made by code belongs to the Engine it was made in.
const AudioClip* MakeTone440() {
  std::vector<float> samples(kLoopbackRate);  // one second: a whole number of cycles, so it loops cleanly
  for (int i = 0; i < kLoopbackRate; ++i) samples[static_cast<size_t>(i)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / kLoopbackRate);
  return AudioClip::Create("test_tone_440", std::move(samples), kLoopbackRate);
}

class AudioLoopbackTest : public testing_support::SceneFixture {
 protected:
  void SetUp() override {
    std::string whyNot;
    auto backend = engine::OpenAlBackend::OpenLoopback(kLoopbackRate, whyNot);
    if (!backend) GTEST_SKIP() << "OpenAL cannot open a loopback device here: " << whyNot;
    device_ = backend.get();
    app::SubsystemChoices choices;
    choices.audio = std::move(backend);
    Restart(std::move(choices));
    ASSERT_NE(MakeTone440(), nullptr);
    auto roots = Load(R"({"objects":[{"name":"Tone","components":[
        {"type":"AudioSource","clip":"test_tone_440","loop":true,"output":"SFX"}]}]})");
    source_ = roots.at(0)->GetComponent<AudioSource>();
    Step(1);  // the end of a frame hands the source to the device
  }

  // Left channel of `seconds` of output, after a short settle so parameter ramps are over.
  std::vector<float> Listen(float seconds) {
    std::vector<float> frames;
    device_->Render(frames, kLoopbackRate / 10);
    device_->Render(frames, static_cast<int>(seconds * kLoopbackRate));
    std::vector<float> left(frames.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = frames[2 * i];
    return left;
  }

  static float Frequency(const std::vector<float>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) * kLoopbackRate / static_cast<float>(s.size());
  }

  static float Rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
  }

  engine::OpenAlBackend* device_ = nullptr;
  AudioSource* source_ = nullptr;
};

TEST_F(AudioLoopbackTest, PitchScalesTheFrequencyThatIsHeard) {
  struct Case {
    float pitch, hz;
  } cases[] = {{1.0f, 440.0f}, {1.5f, 660.0f}, {2.0f, 880.0f}, {0.5f, 220.0f}};
  for (const auto& c : cases) {
    source_->pitch = c.pitch;
    Step(1);
    EXPECT_NEAR(Frequency(Listen(1.0f)), c.hz, 2.0f) << "pitch " << c.pitch;
  }
}

TEST_F(AudioLoopbackTest, MixerLevelsScaleTheAmplitudeThatIsHeard) {
  auto& mixer = engine::AudioSystem::current().mixer();
  float full = Rms(Listen(0.5f));
  ASSERT_GT(full, 0.05f) << "the tone is heard at 0 dB";
  struct Case {
    const char* parameter;
    float db, ratio;
  } cases[] = {{"SFXMixer", -6.0206f, 0.5f}, {"SFXMixer", -20.0f, 0.1f}, {"SFXMixer", -80.0f, 0.0f},
               {"MusicMaster", -80.0f, 0.0f}, {"BGMixer", -80.0f, 1.0f}, {"SFXMixer", 0.0f, 1.0f}};
  for (const auto& c : cases) {
    mixer.ClearFloat("SFXMixer");
    mixer.ClearFloat("MusicMaster");
    mixer.ClearFloat("BGMixer");
    mixer.SetFloat(c.parameter, c.db);
    Step(1);
    EXPECT_NEAR(Rms(Listen(0.5f)) / full, c.ratio, 0.01f) << c.parameter << " at " << c.db << " dB";
  }
}

TEST_F(AudioLoopbackTest, MuteAndStopAreSilentAndPlayResumes) {
  source_->mute = true;
  Step(1);
  EXPECT_LT(Rms(Listen(0.3f)), 1e-4f);
  source_->mute = false;
  source_->Stop();
  Step(1);
  EXPECT_LT(Rms(Listen(0.3f)), 1e-4f);
  source_->Play();
  Step(1);
  EXPECT_GT(Rms(Listen(0.3f)), 0.05f);
}

}  // namespace
