// What the game sees of a sound source headless: play, stop, clip ends, pitch, swap, one-shots, pause and
// enable state, on the real-time clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/time.h"
#include "support/scene_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

// A quarter of a second of silence-free tone. Clips belong to the running Engine, and each test starts its
// own, so the clip is made again for every Engine rather than kept from the first.
const AudioClip* QuarterSecond() {
  // One test may ask for the clip several times, through Make and for one-shots, so it is looked
  // up by name first and made only once per Engine.
  if (const AudioClip* made = AudioClip::Find("test_quarter_second")) return made;
  // 11025 samples at 44100 per second last 0.25 s, which is 15 frames of 1/60 s; the frame counts
  // in the tests below rest on this.
  std::vector<float> samples(11025);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(0.0627f * static_cast<float>(i));
  return AudioClip::Create("test_quarter_second", std::move(samples), 44100);
}

class AudioSourceTest : public testing_support::SceneFixture {
 protected:
  // The fields are pasted in after the type, so they must be JSON members separated by commas,
  // without outer braces, and not empty. The clip is made before Load because the scene may name
  // it.
  AudioSource& Make(const std::string& fields) {
    EXPECT_NE(QuarterSecond(), nullptr);
    auto roots = Load(R"({"objects":[{"name":"S","components":[{"type":"AudioSource",)" + fields + "}]}]}");
    return *roots.at(0)->GetComponent<AudioSource>();
  }
};

TEST_F(AudioSourceTest, ClipEndsAfterItsLengthDividedByPitch) {
  struct Case {
    float pitch;
    int stillPlayingAt, stoppedBy;  // frames of 1/60 s
  } cases[] = {{1.0f, 14, 16}, {2.0f, 7, 9}, {0.5f, 29, 31}};
  // The clip lasts 15 frames at pitch 1, 7.5 at pitch 2 and 30 at pitch 0.5. The two checks sit on
  // either side of that end, such as 14 and 16, so rounding to a frame does not matter.
  for (const auto& c : cases) {
    AudioSource& source = Make(R"("clip":"test_quarter_second","playOnAwake":false)");
    source.pitch = c.pitch;
    source.Play();
    Step(c.stillPlayingAt);
    EXPECT_TRUE(source.isPlaying()) << "pitch " << c.pitch;
    Step(c.stoppedBy - c.stillPlayingAt);
    EXPECT_FALSE(source.isPlaying()) << "pitch " << c.pitch;
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
  }
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlayingAndWrapsItsTime) {
  AudioSource& source = Make(R"("clip":"test_quarter_second","loop":true)");
  EXPECT_TRUE(source.isPlaying()) << "playOnAwake starts it as the scene wakes";
  // The clip wraps twice on the way: 0.667 - 2 * 0.25 leaves about 0.167 s.
  Step(40);  // 0.667 s
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), std::fmod(40.0f / 60.0f, 0.25f), 1e-3f);
  source.loop = false;
  // About 0.083 s, or 5 frames, of this round are left when the loop is switched off, so 15 frames
  // are more than enough to reach the end.
  Step(15);
  EXPECT_FALSE(source.isPlaying()) << "without loop it ends at the end of the clip";
}

TEST_F(AudioSourceTest, SwappingTheClipStopsButSettingTheSameClipDoesNot) {
  AudioSource& source = Make(R"("clip":"skid","loop":true)");
  Step(3);
  // Assigning the clip acts at once: no frame is stepped between the assignment and the check.
  source.clip = AudioClip::Find("skid");
  EXPECT_TRUE(source.isPlaying()) << "same clip again";
  source.clip = AudioClip::Find("rolling");
  EXPECT_FALSE(source.isPlaying()) << "a different clip stops the old one";
  source.Play();
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, OneShotPlaysOverTheClipAndStopEndsBoth) {
  // With no clip of its own, the source can only report playing because of the one-shot.
  AudioSource& source = Make(R"("playOnAwake":false)");
  source.PlayOneShot(QuarterSecond(), 0.5f);
  EXPECT_TRUE(source.isPlaying()) << "a one-shot counts as playing";
  EXPECT_EQ(source.clip, nullptr) << "the source's clip is not touched";
  Step(16);
  EXPECT_FALSE(source.isPlaying()) << "the one-shot ended by itself";
  source.clip = AudioClip::Find("music");
  source.Play();
  source.PlayOneShot(QuarterSecond());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  // Further frames make sure that neither the clip nor the one-shot comes back after the stop.
  Step(2);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  AudioSource& source = Make(R"("clip":"test_quarter_second")");
  Step(6);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  float at = source.time();
  // 0.5 s is twice the clip's length, so a pause that let the clock run would show here.
  Step(30);
  EXPECT_FLOAT_EQ(source.time(), at);
  source.UnPause();
  EXPECT_TRUE(source.isPlaying());
  // Six frames before the pause and six after make 0.2 s, still inside the 0.25 s clip, so the
  // time has not wrapped or reset.
  Step(6);
  EXPECT_NEAR(source.time(), at + 0.1f, 1e-3f);
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingWithPlayOnAwakePlaysAgain) {
  AudioSource& source = Make(R"("clip":"engine_idle","loop":true)");
  Step(2);
  source.gameObject().SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_FALSE(source.isPlaying()) << "an inactive source does not play";
  source.gameObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  // It starts again from the beginning instead of going on from where it was when the object was
  // switched off.
  EXPECT_FLOAT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, SoundRunsOnRealTimeAndStopsWhileTheApplicationIsPaused) {
  AudioSource& source = Make(R"("clip":"music","loop":true)");
  engine::Time::setTimeScale(0.0f);
  Step(30);
  EXPECT_NEAR(source.time(), 0.5f, 1e-3f) << "a stopped game clock does not stop the music";
  engine().SetApplicationPaused(true);
  Step(30);
  EXPECT_NEAR(source.time(), 0.5f, 1e-3f) << "in the background nothing advances";
  engine().SetApplicationPaused(false);
  // The time goes from 0.5 to 1.0 s, so the paused half second is not caught up afterwards.
  Step(30);
  EXPECT_NEAR(source.time(), 1.0f, 1e-3f);
}

}  // namespace
