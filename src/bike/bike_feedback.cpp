// The bike's feedback at the controller's seam points. Everything reads the controller's state and writes
// only sources, lights and particle systems; clips and sources are resolved once so a step allocates nothing.
#include "bike/bike_feedback.h"

#include <algorithm>
#include <cmath>

#include "bike/bike_control.h"
#include "bike/wheel_skidmarks.h"
#include "platform/time.h"

using engine::mathf::Clamp;
using engine::mathf::Lerp;
using engine::mathf::MoveTowards;

namespace {
// Turns the controller's calls into eased volumes, emission rates and light intensities. Handlers
// that need sources run ResolveSources first, so a call that comes before Start still finds them.
// Ground contact goes from WheelOnGround through SurfaceOf, which makes a wheel's particle object
// on demand, to SurfaceLookup, which matches the collider's tag to the surface table. EngineSound
// also writes Pitch, PitchDelay and shiftTime back to the bike, and compares each pitch with the
// one stored before.
constexpr float kBrakeLightOn = 8.0f;
constexpr float kFlameRate = 50.0f;  // particles per second at full nitro or wheelie power

// Callers repeat this every step while an effect lasts, so Play is issued only on a source that is
// not already sounding.
void PlayIfStopped(engine::AudioSource& s) {
  if (!s.isPlaying()) s.Play();
}
}  // namespace

engine::AudioSource* BikeFeedback::SourceOn(const engine::Ref<engine::GameObject>& object) {
  return object ? object->GetComponent<engine::AudioSource>() : nullptr;
}

// Searches the children too, so the particle system may sit below the referenced object.
engine::ParticleSystem* BikeFeedback::ParticlesOn(const engine::Ref<engine::GameObject>& object) {
  return object ? object->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
}

void BikeFeedback::Start() {
  if (auto* bike = GetComponent<BikeControl>()) ResolveSources(*bike);
}

// Runs its body once per component; sounds or surface rows changed on the bike afterwards are not
// picked up.
void BikeFeedback::ResolveSources(BikeControl& bike) {
  if (resolved_) return;
  resolved_ = true;
  const BikeSounds& s = bike.bikeSounds;
  idle_ = SourceOn(s.IdleEngine);
  low_ = SourceOn(s.LowEngine);
  high_ = SourceOn(s.HighEngine);
  crash_ = SourceOn(s.lowCrash);
  nitro_ = SourceOn(s.nitro);
  gear_ = SourceOn(s.switchGear);
  flame1_ = ParticlesOn(bike.bikeParticles.shiftParticle1);
  flame2_ = ParticlesOn(bike.bikeParticles.shiftParticle2);
  // A clip name the game does not have plays nothing; the surface still sets its colour and dust.
  brakeClips_.clear();
  groundClips_.clear();
  // Every row pushes one entry to both lists, null included, so that index i in SurfaceLookup
  // stays row i of the table.
  for (const HitGround& g : bike.bikeSetting.hitGround) {
    brakeClips_.push_back(g.brakeSound.empty() ? nullptr : engine::AudioClip::Find(g.brakeSound));
    groundClips_.push_back(g.groundSound.empty() ? nullptr : engine::AudioClip::Find(g.groundSound));
  }
}

// Lit when standing as well as when accel is negative. Each call closes a tenth of the gap: from 0
// the intensity goes to 0.8, then 1.52.
void BikeFeedback::BrakeLights(BikeControl& bike) {
  float target = (bike.accel < 0.0f || bike.speed < 1.0f) ? kBrakeLightOn : 0.0f;
  for (auto& light : bike.bikeLights.brakeLights)
    if (light) light->intensity = Lerp(light->intensity, target, 0.1f);
}

void BikeFeedback::NitroFeedback(BikeControl& bike, bool on) {
  ResolveSources(bike);
  float dt = engine::Time::deltaTime();
  if (on) {
    if (nitro_) {
      nitro_->volume = Lerp(nitro_->volume, 1.0f, dt * 10.0f);
      PlayIfStopped(*nitro_);
    }
    // An empty reserve fades the flames even while the hiss is held on.
    float rate = bike.powerShift > 0.0f ? kFlameRate : 0.0f;
    for (auto* f : {flame1_.get(), flame2_.get()})
      if (f) f->emissionRate = Lerp(f->emissionRate, rate, dt * 10.0f);
  } else {
    if (nitro_) {
      // MoveTowards lands on exactly 0, which the equality test needs before it can stop the
      // source; Lerp would only creep towards it.
      nitro_->volume = MoveTowards(nitro_->volume, 0.0f, dt * 2.0f);
      if (nitro_->volume == 0.0f && nitro_->isPlaying()) nitro_->Stop();
    }
    for (auto* f : {flame1_.get(), flame2_.get()})
      if (f) f->emissionRate = Lerp(f->emissionRate, 0.0f, dt * 10.0f);
  }
}

// The caller must have checked brakeParticlePrefab, which is dereferenced here. If nothing is
// instantiated the slot stays empty and the next contact tries again.
BikeFeedback::WheelSurface& BikeFeedback::SurfaceOf(BikeControl& bike, int wheel) {
  WheelSurface& s = surfaces_[static_cast<size_t>(wheel)];
  auto& slot = bike.Particle[static_cast<size_t>(wheel)];
  if (slot) return s;
  // Placed once where the visible wheel is and left there on the bike: it does not follow the wheel.
  engine::Transform* visible = bike.wheels[static_cast<size_t>(wheel)].wheel.get();
  engine::Vec3 at = visible ? visible->position() : bike.transform().position();
  engine::GameObject* made = engine::Instantiate(*bike.bikeParticles.brakeParticlePrefab, at,
                                                 engine::mathf::Identity(), &bike.transform());
  if (!made) return s;
  made->setName("WheelParticle");
  slot = made;
  s.particles = made->GetComponentInChildren<engine::ParticleSystem>();
  auto& source = made->AddComponent<engine::AudioSource>();
  source.playOnAwake = false;
  source.loop = true;
  source.spatialBlend = 1.0f;
  // Starts silent and without a clip: SurfaceLookup picks the clip and WheelOnGround raises the
  // volume.
  source.volume = 0.0f;
  s.sound = &source;
  return s;
}

void BikeFeedback::SurfaceLookup(BikeControl& bike, WheelSurface& s, const engine::WheelHit& hit) {
  // Cleared before the search, so a surface with no matching row throws no dust, while the clip
  // and colour of the last match stay. The loop does not stop at a match: with duplicate tags the
  // last row decides dust and colour.
  s.dust = false;
  if (!hit.collider) return;
  const std::string& tag = hit.collider->gameObject().tag();
  const auto& table = bike.bikeSetting.hitGround;
  for (size_t i = 0; i < table.size(); ++i) {
    const HitGround& g = table[i];
    if (g.tag != tag) continue;
    s.dust = g.grounded;
    if (s.sound) {
      engine::AudioSource& src = *s.sound;
      const engine::AudioClip* brakeClip = i < brakeClips_.size() ? brakeClips_[i] : nullptr;
      const engine::AudioClip* groundClip = i < groundClips_.size() ? groundClips_[i] : nullptr;
      // The slip limit lies below the 0.6 of WheelOnGround, so at a slip of 0.55 the brake clip is
      // already chosen before the wheel counts as slipping.
      if ((bike.brake || std::fabs(hit.sidewaysSlip) > 0.5f) && bike.speed > 1.0f) {
        src.clip = brakeClip;
      } else if (src.clip != groundClip && !src.isPlaying()) {
        src.clip = groundClip;
      }
    }
    if (s.particles) s.particles->startColor = g.brakeColor;
  }
}

void BikeFeedback::SetSkidEmitter(BikeControl& bike, int wheel, bool on) {
  auto& collider = bike.wheels[static_cast<size_t>(wheel)].collider;
  if (!collider) return;
  if (auto* emitter = collider->GetComponent<WheelSkidmarks>(); emitter && emitter->enabled() != on)
    emitter->setEnabled(on);
}

void BikeFeedback::WheelOnGround(BikeControl& bike, int wheel, const engine::WheelHit& hit) {
  // Comes before the prefab check, so skid marks work on a bike that has no wheel particles.
  SetSkidEmitter(bike, wheel, true);
  if (!bike.bikeParticles.brakeParticlePrefab) return;
  ResolveSources(bike);
  WheelSurface& s = SurfaceOf(bike, wheel);
  SurfaceLookup(bike, s, hit);

  float dt = engine::Time::deltaTime();
  bool slipping = std::fabs(hit.sidewaysSlip) > 0.6f;
  auto particles = [&](bool on) {
    if (!s.particles) return;
    s.particles->emissionEnabled = on;
    if (on && !s.particles->isPlaying()) s.particles->Play();
  };
  auto quiet = [&] {
    particles(false);
    if (s.sound) s.sound->volume = Lerp(s.sound->volume, 0.0f, dt * 10.0f);
  };
  // The order of the branches matters: on a dusty surface above speed 5 without the brake, dust
  // wins even if the wheel slips sideways.
  if (s.dust && bike.speed > 5.0f && !bike.brake) {
    particles(true);
    if (s.sound) {
      s.sound->volume = 0.5f;
      PlayIfStopped(*s.sound);
    }
  } else if (!bike.brake && !slipping) {
    quiet();
  } else if (bike.speed <= 1.0f) {
    quiet();
  } else if (bike.accel < 0.0f || wheel == BikeControl::kRear) {
    if (s.sound) {
      PlayIfStopped(*s.sound);
      s.sound->volume = Clamp(bike.speed / 60.0f, 0.0f, 1.0f);
    }
    particles(true);
  }
  // Otherwise a braking or slipping front wheel keeps what it showed.
}

void BikeFeedback::WheelInAir(BikeControl& bike, int wheel) {
  SetSkidEmitter(bike, wheel, false);
  // Reads the entry directly instead of through SurfaceOf, so a wheel that has not yet touched the
  // ground gets no object made for it.
  const WheelSurface& s = surfaces_[static_cast<size_t>(wheel)];
  if (bike.Particle[static_cast<size_t>(wheel)] && s.particles) s.particles->emissionEnabled = false;
}

void BikeFeedback::EngineSound(BikeControl& bike) {
  ResolveSources(bike);
  const BikeSetting& set = bike.bikeSetting;
  float span = set.shiftUpRPM - set.idleRPM;
  float ratio = span != 0.0f ? (bike.motorRPM - set.idleRPM) / span : 0.0f;
  // With the default 700 idle and 4000 shift-up rpm, idling gives 1.2 and the shift-up point 2.2;
  // the floor of 1 is reached at about 40 rpm.
  bike.Pitch = Clamp(ratio + 1.2f, 1.0f, 10.0f);
  // Ends on exactly zero, which the choice of the high layer below tests for.
  bike.shiftTime = MoveTowards(bike.shiftTime, 0.0f, 0.1f);
  auto blend = [](engine::Ref<engine::AudioSource>& s, float target, float t) {
    if (s) s->volume = Lerp(s->volume, target, t);
  };
  // The clamp yields exactly 1, so comparing floats for equality works here. Gear 0, reverse,
  // takes this idle mix at any engine speed, and the early return leaves the sources' pitch and
  // PitchDelay as they were.
  if (bike.Pitch == 1.0f || bike.currentGear == 0) {
    blend(idle_, 1.0f, 0.1f);
    blend(low_, 0.5f, 0.1f);
    blend(high_, 0.0f, 0.1f);
    return;
  }
  blend(idle_, 1.8f - bike.Pitch, 0.1f);
  // PitchDelay still holds the earlier pitch here, so this asks whether the engine is revving up.
  // A falling pitch without throttle, or a running shiftTime, brings in the low layer instead.
  if ((bike.Pitch > bike.PitchDelay || bike.accel > 0.0f) && bike.shiftTime == 0.0f) {
    blend(low_, 0.0f, 0.2f);
    blend(high_, 1.0f, 0.2f);
  } else {
    blend(low_, 1.0f, 0.2f);
    blend(high_, 0.0f, 0.2f);
  }
  if (high_) high_->pitch = bike.Pitch;
  if (low_) low_->pitch = bike.Pitch;
  // Must stay after the comparison above, or the pitch would be compared with itself.
  bike.PitchDelay = bike.Pitch;
}

void BikeFeedback::GearChanged(BikeControl& bike) {
  ResolveSources(bike);
  if (gear_) gear_->Play();
}

void BikeFeedback::Crashed(BikeControl& bike) {
  ResolveSources(bike);
  if (crash_) crash_->Play();
}
