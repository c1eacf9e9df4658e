// The bike's feedback on the real bike template and physics: the engine-sound mix at rest and above idle,
// brake lights, the hit-ground table, and the surface rules for dust, skid and quiet.
#include <gtest/gtest.h>

#include <cmath>

#include "bike/bike_feedback.h"
#include "bike/bike_fixture.h"
#include "bike/character_rip.h"
#include "platform/time.h"

namespace {

using engine::Vec4;

class BikeFeedbackTest : public testing_support::BikeFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(SpawnBike(), nullptr);
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    feedback_ = bike().GetComponent<BikeFeedback>();
    ASSERT_NE(feedback_, nullptr);
  }
  engine::AudioSource& Layer(const engine::Ref<engine::GameObject>& o) { return *o->GetComponent<engine::AudioSource>(); }
  engine::AudioSource& Idle() { return Layer(bike().bikeSounds.IdleEngine); }
  engine::AudioSource& Low() { return Layer(bike().bikeSounds.LowEngine); }
  engine::AudioSource& High() { return Layer(bike().bikeSounds.HighEngine); }
  engine::Collider& Ground() { return *engine::GameObject::Find("Ground")->GetComponent<engine::Collider>(); }
  engine::WheelHit HitOnGround(float sidewaysSlip) {
    engine::WheelHit hit;
    hit.collider = &Ground();
    hit.normal = engine::Vec3(0, 1, 0);
    hit.sidewaysSlip = sidewaysSlip;
    return hit;
  }
  // A new run whose street surface throws dust or not.
  void Fresh(bool dustSurface) {
    Restart();
    SetUp();
    bike().bikeSetting.hitGround = {HitGround{"street", dustSurface, "skid", "rolling", Vec4(0.5f)}};
    Step();
  }
  BikeFeedback* feedback_ = nullptr;
};

TEST_F(BikeFeedbackTest, AtRestTheIdleMixPlaysAndAboveIdleTheHighLayerTakesOverWithThePitch) {
  StepSeconds(2.0);  // no throttle: the bike stands, the engine well below idle
  EXPECT_FLOAT_EQ(bike().Pitch, 1.0f);
  EXPECT_NEAR(Idle().volume, 1.0f, 0.01f);
  EXPECT_NEAR(Low().volume, 0.5f, 0.01f);
  EXPECT_NEAR(High().volume, 0.0f, 0.01f);
  EXPECT_TRUE(Idle().isPlaying() && Low().isPlaying() && High().isPlaying());  // looping from the start
  // The brake lights glow at rest.
  EXPECT_NEAR(bike().bikeLights.brakeLights.at(0)->intensity, 8.0f, 0.05f);

  // Throttle in a held first gear, so no gear change brings the low layer back meanwhile.
  bike().bikeSetting.automaticGear = false;
  bike().NeutralGear = false;
  bike().currentGear = 1;
  bike().shiftDelay = 1e9f;
  bike().accelFwd = 1.0f;
  StepSeconds(3.0);
  const BikeSetting& s = bike().bikeSetting;
  float expected = std::clamp((bike().motorRPM - s.idleRPM) / (s.shiftUpRPM - s.idleRPM) + 1.2f, 1.0f, 10.0f);
  ASSERT_GT(bike().currentGear, 0);
  EXPECT_FLOAT_EQ(bike().Pitch, expected);
  EXPECT_GT(bike().Pitch, 1.2f);
  EXPECT_FLOAT_EQ(High().pitch, bike().Pitch);
  EXPECT_FLOAT_EQ(Low().pitch, bike().Pitch);
  EXPECT_GT(High().volume, 0.9f);  // throttle on: the high layer
  EXPECT_LT(Low().volume, 0.1f);
  EXPECT_NEAR(Idle().volume, 1.8f - bike().Pitch, 0.25f);  // below 0 it is silent
  EXPECT_LT(bike().bikeLights.brakeLights.at(0)->intensity, 0.5f);  // riding on: the brake lights go dark
}

// Every stop lights the brake lights at full glow, far brighter than the sun: a lamp that shone like the sun
// would take its place, turn the whole world red and throw the shadows from behind the bike.
// A brake light is a lamp at the tail that reddens the road behind the bike: not the sun (a directional light
// would flood the world red at every stop), and not onto the rider (seated just in front of it, he glowed
// pink whenever the bike stood still).
TEST_F(BikeFeedbackTest, EveryBikesBrakeLightsAreLampsThatLightOnlyWhatIsNearThem) {
  for (const char* name : {"bikes/Bike0", "bikes/Bike1", "bikes/Bike2", "bikes/Bike3", "bikes/BikePolice"}) {
    SCOPED_TRACE(name);
    Restart();
    ASSERT_NE(SpawnBike(name), nullptr);
    auto* rip = bike().GetComponent<CharacterRip>();
    ASSERT_NE(rip, nullptr);
    ASSERT_FALSE(bike().bikeLights.brakeLights.empty());
    for (auto& light : bike().bikeLights.brakeLights) {
      ASSERT_TRUE(light);
      EXPECT_NE(light->type, engine::LightType::Directional);
      EXPECT_LE(light->range, 3.0f);
      const engine::Transform& lamp = light->transform();
      EXPECT_LT(lamp.forward().y, 0.0f) << "it shines down onto the road";
      EXPECT_LT(glm::dot(lamp.forward(), bike().transform().forward()), 0.0f) << "it shines backwards";
      // Where the rider holds and stands on the bike, and his seat: outside the lamp's reach or its cone.
      for (const auto& point : rip->AllTranform) {
        if (!point || point.get() == &bike().transform()) continue;
        SCOPED_TRACE(point->gameObject().name());
        const Vec3 to = point->position() - lamp.position();
        const float distance = glm::length(to);
        const bool inCone = light->type == engine::LightType::Point ||
                            glm::dot(to / distance, lamp.forward()) > std::cos(glm::radians(light->spotAngle / 2.0f));
        EXPECT_FALSE(distance < light->range && inCone);
      }
    }
  }
}

TEST_F(BikeFeedbackTest, ALaterMatchingHitGroundEntryWinsClipColourAndDust) {
  HitGround a{"street", true, "skid", "rolling", Vec4(1, 0, 0, 1)};
  HitGround b{"street", false, "crash", "rolling_dirt", Vec4(0, 0, 1, 1)};
  HitGround other{"dirt", true, "siren_wail", "siren_yelp", Vec4(0, 1, 0, 1)};
  bike().bikeSetting.hitGround = {a, other, b};
  Step();  // Start resolves the table's clips
  bike().speed = 6.0f;
  feedback_->WheelOnGround(bike(), BikeControl::kRear, HitOnGround(0.0f));
  const auto& s = feedback_->surface(BikeControl::kRear);
  ASSERT_TRUE(bike().Particle[BikeControl::kRear]);
  EXPECT_EQ(bike().Particle[BikeControl::kRear]->name(), "WheelParticle");
  EXPECT_EQ(bike().Particle[BikeControl::kRear]->transform().parent(), &bike().transform());
  EXPECT_FALSE(s.dust);
  EXPECT_EQ(s.particles->startColor, Vec4(0, 0, 1, 1));
  EXPECT_EQ(s.sound->clip, engine::AudioClip::Find("rolling_dirt"));
  // Braking above walking pace swaps in the winning entry's brake clip.
  bike().brake = true;
  feedback_->WheelOnGround(bike(), BikeControl::kRear, HitOnGround(0.0f));
  EXPECT_EQ(s.sound->clip, engine::AudioClip::Find("crash"));
}

TEST_F(BikeFeedbackTest, WithoutAParticleTemplateNoSurfaceObjectIsMadeAndTheTableIsNotRead) {
  bike().bikeParticles.brakeParticlePrefab = nullptr;
  bike().bikeSetting.hitGround = {HitGround{"street", true, "skid", "rolling", Vec4(1)}};
  bike().accelFwd = 1.0f;
  StepSeconds(2.0);
  EXPECT_GT(bike().speed, 5.0f);
  EXPECT_FALSE(bike().Particle[0]);
  EXPECT_FALSE(bike().Particle[1]);
  EXPECT_FALSE(feedback_->surface(0).dust);
  EXPECT_FALSE(feedback_->surface(1).dust);
}

TEST_F(BikeFeedbackTest, SurfaceRulesPickDustSkidQuietOrKeep) {
  struct Case {
    const char* what;
    bool dustSurface, brake;
    float accel, speed, slip;
    int wheel;
    bool particles;  // emitting afterwards
    float volume;    // of the tyre sound afterwards, from 0.3 (kFading: fading by dt x 10, kKept: unchanged)
  };
  constexpr float kFading = -2.0f, kKept = -1.0f;
  const Case cases[] = {
      {"dust at 6 without braking", true, false, 0.0f, 6.0f, 0.0f, BikeControl::kRear, true, 0.5f},
      {"rolling, no slip", false, false, 0.0f, 20.0f, 0.1f, BikeControl::kRear, false, kFading},
      {"braking at walking pace", false, true, 0.0f, 0.5f, 0.0f, BikeControl::kRear, false, kFading},
      {"rear sliding at 30", false, false, 0.0f, 30.0f, 0.7f, BikeControl::kRear, true, 0.5f},
      {"front braking with the back pedal at 45", false, true, -1.0f, 45.0f, 0.0f, BikeControl::kFront, true, 0.75f},
      {"front braking without back pedal keeps", false, true, 0.0f, 45.0f, 0.0f, BikeControl::kFront, false, kKept},
      {"front sliding at 30 keeps", false, false, 0.0f, 30.0f, 0.7f, BikeControl::kFront, false, kKept},
  };
  for (const Case& c : cases) {
    Fresh(c.dustSurface);
    bike().brake = c.brake;
    bike().accel = c.accel;
    bike().speed = c.speed;
    feedback_->WheelOnGround(bike(), c.wheel, HitOnGround(0.0f));  // makes the wheel's object
    const auto& s = feedback_->surface(c.wheel);
    s.particles->emissionEnabled = false;
    s.sound->volume = 0.3f;
    feedback_->WheelOnGround(bike(), c.wheel, HitOnGround(c.slip));
    EXPECT_EQ(s.particles->emissionEnabled, c.particles) << c.what;
    float fading = engine::mathf::Lerp(0.3f, 0.0f, engine::Time::deltaTime() * 10.0f);
    float expected = c.volume == kFading ? fading : c.volume == kKept ? 0.3f : c.volume;
    EXPECT_NEAR(s.sound->volume, expected, 1e-4f) << c.what;
  }
}

TEST_F(BikeFeedbackTest, NitroHissesAndTheExhaustsFlameWhileItIsHeldAndFadeAfter) {
  auto& nitro = Layer(bike().bikeSounds.nitro);
  auto* flame = bike().bikeParticles.shiftParticle1->GetComponentInChildren<engine::ParticleSystem>();
  ASSERT_NE(flame, nullptr);
  bike().accelFwd = 1.0f;
  StepSeconds(2.0);
  ASSERT_GE(bike().currentGear, 1);
  EXPECT_FALSE(nitro.isPlaying());
  bike().NosBool = true;  // the nitro button, held
  StepPhysics(10);
  EXPECT_TRUE(nitro.isPlaying());
  EXPECT_GT(nitro.volume, 0.5f);
  EXPECT_GT(flame->emissionRate, 20.0f);
  EXPECT_GT(flame->particleCount(), 0);
  bike().NosBool = false;
  float before = nitro.volume;
  StepPhysics(1);
  // Two wheel passes a step, each with its nitro and its wheelie step switched off: four moves of dt x 2.
  EXPECT_NEAR(nitro.volume, before - 4.0f * 2.0f * engine::Time::fixedDeltaTime(), 1e-4f);
  StepPhysics(60);
  EXPECT_FLOAT_EQ(nitro.volume, 0.0f);
  EXPECT_FALSE(nitro.isPlaying());
  EXPECT_LT(flame->emissionRate, 1.0f);
}

}  // namespace
