// The game's synthesised sounds: every one exists, is audible without clipping, loops without a jump where
// it loops, and the three engine layers rise in pitch from idle to high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/openal/sound_synth.h"

namespace {

using engine::AudioClip;

float Peak(const std::vector<float>& s) {
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}

// Rising zero crossings per second: a plain measure of how high a sound is.
float CrossingsPerSecond(const AudioClip& clip) {
  const auto& s = clip.data();
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
  return static_cast<float>(crossings) / clip.length();
}

// How far the sample after the last one (the first, when looping) is from a straight-line guess, compared
// with the same guess everywhere inside the clip: a jump at the seam stands out.
void ExpectSeamless(const AudioClip& clip) {
  const auto& s = clip.data();
  size_t n = s.size();
  auto guessError = [&](size_t i) { return std::fabs(s[i % n] - (2.0f * s[(i - 1) % n] - s[(i - 2) % n])); };
  std::vector<float> errors;
  for (size_t i = 2; i < n; ++i) errors.push_back(guessError(i));
  std::sort(errors.begin(), errors.end());
  float typicalHigh = errors[errors.size() * 999 / 1000];
  EXPECT_LE(guessError(n), typicalHigh) << clip.name() << " jumps where it loops";
  EXPECT_LE(guessError(n + 1), typicalHigh) << clip.name() << " jumps where it loops";
}

TEST(AudioClips, EveryGameSoundIsMadeAudibleAndUnclipped) {
  ASSERT_FALSE(AudioClip::GameSoundNames().empty());
  for (const auto& recipe : engine::synth::Recipes()) {
    const AudioClip* clip = AudioClip::Find(recipe.name);
    ASSERT_NE(clip, nullptr) << recipe.name;
    EXPECT_EQ(clip, AudioClip::Find(recipe.name)) << "made once";
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_GT(clip->length(), 0.04f) << recipe.name;
    float peak = Peak(clip->data());
    EXPECT_GT(peak, 0.3f) << recipe.name << " is nearly silent";
    EXPECT_LE(peak, 1.0f) << recipe.name << " clips";
    if (recipe.loops) ExpectSeamless(*clip);
  }
}

TEST(AudioClips, TheSoundsTheGameNamesAreThere) {
  for (const char* name : {"engine_idle", "engine_low", "engine_high", "nitro", "gear_change", "crash", "coin", "win",
                           "music", "siren_wail", "siren_yelp", "skid", "rolling"})
    EXPECT_NE(AudioClip::Find(name), nullptr) << name;
  EXPECT_EQ(AudioClip::Find("trumpet"), nullptr);
}

TEST(AudioClips, EngineLayersRiseFromIdleToHigh) {
  float idle = CrossingsPerSecond(*AudioClip::Find("engine_idle"));
  float low = CrossingsPerSecond(*AudioClip::Find("engine_low"));
  float high = CrossingsPerSecond(*AudioClip::Find("engine_high"));
  EXPECT_LT(idle, low);
  EXPECT_LT(low, high);
}

TEST(AudioClips, CreateRefusesTakenNamesAndEmptyData) {
  engine::Engine engine;  // a clip made by code belongs to the running Engine
  EXPECT_EQ(AudioClip::Create("coin", {0.1f, 0.2f}, 44100), nullptr) << "a game sound's name";
  EXPECT_EQ(AudioClip::Create("test_empty", {}, 44100), nullptr);
  EXPECT_EQ(AudioClip::Create("test_no_rate", {0.1f}, 0), nullptr);
}

}  // namespace
