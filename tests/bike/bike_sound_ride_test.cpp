// A ride heard through OpenAL's loopback device: the real bike template, the real physics and the game's
// synthesised clips, rendered to samples frame by frame. The engine must be heard from the first frame, its
// pitch must rise with the revs, and gear change, skid and crash must be heard when they happen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "bike/bike_fixture.h"
#include "bike/police_lights.h"
#include "platform/audio.h"
#include "app/subsystems.h"
#include "platform/openal/openal_backend.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;  // one 60 Hz frame of output

class BikeSoundRideTest : public testing_support::BikeFixture {
 protected:
  void SetUp() override {
    std::string whyNot;
    auto backend = engine::OpenAlBackend::OpenLoopback(kRate, whyNot);
    if (!backend) GTEST_SKIP() << "OpenAL cannot open a loopback device here: " << whyNot;
    device_ = backend.get();
    app::SubsystemChoices choices;
    choices.audio = std::move(backend);
    Restart(std::move(choices));
    ASSERT_NE(SpawnBike(BikeTemplate()), nullptr);
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    bike().gameObject().AddComponent<engine::AudioListener>();  // the ride camera carries it in the game
  }

  virtual std::string BikeTemplate() const { return "bikes/Bike0"; }

  // Steps `frames` frames, rendering each frame's output; returns the left channel.
  std::vector<float> Ride(int frames) {
    std::vector<float> left;
    left.reserve(static_cast<size_t>(frames * kFrameSamples));
    for (int i = 0; i < frames; ++i) {
      Step();
      device_->Render(buffer_, kFrameSamples);
      for (size_t k = 0; k < buffer_.size(); k += 2) left.push_back(buffer_[k]);
    }
    return left;
  }
  static float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (to <= from) return 0.0f;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
  }
  // Upward zero crossings per second. Playing a clip at pitch p scales this rate by p, whatever the clip.
  static float CrossingRate(const std::vector<float>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) * kRate / static_cast<float>(s.size());
  }
  void MuteEngine(bool mute) {
    for (auto* o : {&bike().bikeSounds.IdleEngine, &bike().bikeSounds.LowEngine, &bike().bikeSounds.HighEngine})
      (*o)->GetComponent<engine::AudioSource>()->mute = mute;
  }

  engine::OpenAlBackend* device_ = nullptr;
  std::vector<float> buffer_;
};

TEST_F(BikeSoundRideTest, TheEngineIsHeardFromTheFirstFrameAndItsPitchRisesWithTheRevs) {
  std::vector<float> first = Ride(1);
  EXPECT_GT(Rms(first), 0.01f) << "the first frame of the level is silent";
  std::vector<float> idle = Ride(60);
  float idleRms = Rms(idle);
  EXPECT_GT(idleRms, 0.02f);

  // Throttle open in a held gear, so the revs climb steadily: listen at two engine speeds.
  bike().bikeSetting.automaticGear = false;
  bike().NeutralGear = false;
  bike().currentGear = 1;
  bike().shiftDelay = 1e9f;
  bike().accelFwd = 1.0f;
  // Both listens are in the high layer alone (pitch above 1.8, where the idle layer has faded out).
  for (int f = 0; f < 900 && bike().Pitch < 1.85f; ++f) Ride(1);
  float pitchA = bike().Pitch;
  float hzA = CrossingRate(Ride(6));
  for (int f = 0; f < 900 && bike().Pitch < pitchA + 0.6f; ++f) Ride(1);
  float pitchB = bike().Pitch;
  float hzB = CrossingRate(Ride(6));
  RecordProperty("idle_rms", std::to_string(idleRms));
  RecordProperty("pitch_a", std::to_string(pitchA) + " -> " + std::to_string(hzA) + " Hz");
  RecordProperty("pitch_b", std::to_string(pitchB) + " -> " + std::to_string(hzB) + " Hz");
  std::printf("engine: idle rms %.3f; pitch %.2f -> %.1f Hz; pitch %.2f -> %.1f Hz\n", idleRms, pitchA, hzA, pitchB, hzB);
  ASSERT_GT(pitchB, pitchA + 0.3f) << "the revs did not climb";
  EXPECT_GT(hzB, hzA * 1.1f);
  // What is heard follows the pitch the layer was given, within 15%.
  EXPECT_NEAR(hzB / hzA, pitchB / pitchA, 0.15f * pitchB / pitchA);
}

TEST_F(BikeSoundRideTest, GearChangeSkidAndCrashAreHeardWhenTheyHappen) {
  Ride(60);  // settle
  MuteEngine(true);  // the engine keeps playing silently, so what is left is the other sounds
  Ride(2);  // the device's gain ramp
  float quiet = Rms(Ride(30));
  EXPECT_LT(quiet, 0.01f) << "something other than the engine sounds while the bike stands";

  // Gear change: the automatic box goes into first as the throttle opens.
  bike().accelFwd = 1.0f;
  int gear = bike().currentGear;
  std::vector<float> pull;
  int shiftFrame = -1;
  for (int f = 0; f < 60 && shiftFrame < 0; ++f) {
    auto chunk = Ride(1);
    pull.insert(pull.end(), chunk.begin(), chunk.end());
    if (bike().currentGear != gear) shiftFrame = f;
  }
  ASSERT_GE(shiftFrame, 0) << "no gear change";
  float gearRms = Rms(Ride(10));
  EXPECT_GT(gearRms, 0.02f) << "the gear change was not heard";

  // Up to speed, then a hard brake: the tyres skid.
  Ride(180);
  float rolling = Rms(Ride(20));
  bike().accelFwd = 0.0f;
  bike().accelBack = -1.0f;
  bike().brake = true;  // the on-screen brake button, held with the back pedal
  std::vector<float> braking = Ride(30);
  float skidRms = Rms(braking);
  const engine::AudioClip* skid = engine::AudioClip::Find("skid");
  auto& rearSurface = *bike().Particle[BikeControl::kRear]->GetComponent<engine::AudioSource>();
  EXPECT_EQ(rearSurface.clip, skid);
  EXPECT_GT(skidRms, 0.02f) << "the skid was not heard";
  EXPECT_GT(skidRms, 2.0f * rolling);

  // Crash: the bike meets a wall.
  bike().accelBack = 0.0f;
  bike().brake = false;
  Ride(120);  // stand, and let the skid fade
  float beforeCrash = Rms(Ride(20));
  engine::Vec3 p = bike().transform().position();
  bike().accelFwd = 1.0f;
  Load(R"({"objects":[{"name":"Wall","position":[)" + std::to_string(p.x + 6.0f) + "," + std::to_string(p.y) +
       R"(,0],"components":[{"type":"BoxCollider","size":[1,4,10]}]}]})");
  auto* crash = bike().bikeSounds.lowCrash->GetComponent<engine::AudioSource>();
  float loudest = 0.0f;
  bool played = false;
  for (int f = 0; f < 180; ++f) {
    auto chunk = Ride(1);
    played = played || crash->isPlaying();
    if (crash->isPlaying()) loudest = std::max(loudest, Rms(chunk));
  }
  EXPECT_TRUE(played) << "the crash sound did not play";
  EXPECT_GT(loudest, 0.05f);
  EXPECT_GT(loudest, 3.0f * beforeCrash);
  std::printf("heard: standing %.4f, gear change %.3f, rolling %.3f, skid %.3f, before crash %.4f, crash %.3f\n", quiet,
              gearRms, rolling, skidRms, beforeCrash, loudest);
}

class PoliceSoundRideTest : public BikeSoundRideTest {
 protected:
  std::string BikeTemplate() const override { return "bikes/BikePolice"; }
};

TEST_F(PoliceSoundRideTest, TheSirenIsHeardWhileTheLightBarIsOnAndNotWhileItIsOff) {
  auto* bar = bike().GetComponent<PoliceLights>();
  ASSERT_NE(bar, nullptr);
  MuteEngine(true);
  Ride(2);
  float on = Rms(Ride(60));
  bar->activeLight = false;
  Ride(2);
  float off = Rms(Ride(30));
  bar->activeLight = true;
  Ride(2);
  float again = Rms(Ride(30));
  std::printf("heard: siren %.3f, bar off %.4f, bar on again %.3f\n", on, off, again);
  EXPECT_GT(on, 0.02f) << "the siren, on its own";
  EXPECT_LT(off, 0.002f) << "muted with the bar off";
  EXPECT_GT(again, 0.02f);
}

}  // namespace
