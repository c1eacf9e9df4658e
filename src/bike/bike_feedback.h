// BikeFeedback: the sound, light and particle feedback of one bike, on the bike's root next to BikeControl.
// It fills the controller's effect seam: brake lights, nitro hiss and exhaust flames, gear-change and crash
// sounds, dust or skid particles and tyre sounds per ground surface, and the three-layer engine sound. None
// of it touches the physics.
#pragma once

#include <array>
#include <vector>

#include "bike/bike_effects.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"

class BikeFeedback : public engine::Component, public BikeEffects {
 public:
  // The per-wheel surface objects ("WheelParticle"), made on a wheel's first ground contact.
  struct WheelSurface {
    engine::Ref<engine::ParticleSystem> particles;
    engine::Ref<engine::AudioSource> sound;
    bool dust = false;  // the surface under the wheel throws dust
  };

  void Start() override;

  void BrakeLights(BikeControl& bike) override;
  void NitroFeedback(BikeControl& bike, bool on) override;
  void WheelieFeedback(BikeControl& bike, bool on) override { NitroFeedback(bike, on); }
  void WheelOnGround(BikeControl& bike, int wheel, const engine::WheelHit& hit) override;
  void WheelInAir(BikeControl& bike, int wheel) override;
  void EngineSound(BikeControl& bike) override;
  void GearChanged(BikeControl& bike) override;
  void Crashed(BikeControl& bike) override;

  const WheelSurface& surface(int wheel) const { return surfaces_[static_cast<size_t>(wheel)]; }

 private:
  static engine::AudioSource* SourceOn(const engine::Ref<engine::GameObject>& object);
  static engine::ParticleSystem* ParticlesOn(const engine::Ref<engine::GameObject>& object);
  WheelSurface& SurfaceOf(BikeControl& bike, int wheel);
  void SurfaceLookup(BikeControl& bike, WheelSurface& s, const engine::WheelHit& hit);
  void ResolveSources(BikeControl& bike);
  static void SetSkidEmitter(BikeControl& bike, int wheel, bool on);

  engine::Ref<engine::AudioSource> idle_, low_, high_, crash_, nitro_, gear_;
  engine::Ref<engine::ParticleSystem> flame1_, flame2_;
  bool resolved_ = false;
  // The clips of the hit-ground table, resolved once (index-matched to bikeSetting.hitGround).
  std::vector<const engine::AudioClip*> brakeClips_, groundClips_;
  std::array<WheelSurface, 2> surfaces_{};
};
