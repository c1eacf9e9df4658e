// The seam between the bike controller and its sound, light and particle feedback. The controller calls
// these at fixed points of its steps; the default does nothing, so a bike without effects rides the same.
// An effects component implements this interface next to BikeControl on the bike's root.
#pragma once

#include "platform/wheel_collider.h"

class BikeControl;

class BikeEffects {
 public:
  virtual ~BikeEffects() = default;
  // Each physics step, after input: brake lights follow accel and speed.
  virtual void BrakeLights(BikeControl&) {}
  // In each wheel pass: nitro and wheelie-power feedback on or off.
  virtual void NitroFeedback(BikeControl&, bool /*on*/) {}
  virtual void WheelieFeedback(BikeControl&, bool /*on*/) {}
  // In each wheel pass: that wheel on the ground (surface particles, tyre sound, skid marks), or in the air.
  virtual void WheelOnGround(BikeControl&, int /*wheel*/, const engine::WheelHit&) {}
  virtual void WheelInAir(BikeControl&, int /*wheel*/) {}
  // Last in each physics step: engine-sound pitch and layers (it owns Pitch, PitchDelay and the decay of
  // shiftTime).
  virtual void EngineSound(BikeControl&) {}
  // A gear change happened; the bike's colliders hit something.
  virtual void GearChanged(BikeControl&) {}
  virtual void Crashed(BikeControl&) {}

  // The feedback that does nothing.
  static BikeEffects& None();
};
