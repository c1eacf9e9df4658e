// The sound-effects and music toggles of a settings panel: they show the states the AudioManager holds
// and flip them, storing each change.
#pragma once

#include <cstdint>

#include "platform/fields.h"
#include "platform/scene.h"

class SoundManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<SoundManager>& fields);

  engine::Ref<engine::GameObject> EnableSFx, DisableSFx;     // shown while effects are on / off
  engine::Ref<engine::GameObject> EnableMusic, DisbleMusic;  // the same for music
  float MaxVolume = 0.0f;    // dB
  float MinVolume = -80.0f;  // dB

  void Awake() override;

  void StateAudio();
  void OnClickSFX(std::int32_t unused);
  void OnClickMusic(std::int32_t unused);
  // Puts the effects level back to what the current state says, without flipping or storing it (the
  // ride's loading cover calls this once it is gone, so the ride's sounds come back as the player set them).
  void ReapplySFX(std::int32_t unused);
};
