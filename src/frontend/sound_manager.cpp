/*
 * Keeps two pairs of on/off indicators, and the effects and music volumes, in step with the isSFX
 * and isMusic flags of the live AudioManager. Waking draws the indicators from those flags; a
 * press then flips one flag, swaps its indicators, stores the choice and sets the matching volume.
 * The flags live in the AudioManager and not here, so each method fetches it afresh and copes with
 * its absence.
 */
#include "frontend/sound_manager.h"

#include "core/config.h"
#include "core/constant.h"
#include "frontend/audio_manager.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/prefs.h"

void SoundManager::Describe(engine::FieldTable<SoundManager>& fields) {
  fields.field("EnableSFx", &SoundManager::EnableSFx)
      .field("DisableSFx", &SoundManager::DisableSFx)
      .field("EnableMusic", &SoundManager::EnableMusic)
      .field("DisbleMusic", &SoundManager::DisbleMusic)
      .field("MaxVolume", &SoundManager::MaxVolume)
      .field("MinVolume", &SoundManager::MinVolume)
      .method("StateAudio", &SoundManager::StateAudio)
      .method("OnClickSFX", &SoundManager::OnClickSFX)
      .method("OnClickMusic", &SoundManager::OnClickMusic)
      .method("ReapplySFX", &SoundManager::ReapplySFX);
}

namespace {

// Exactly one of the two shows for a given state; an empty reference is skipped and its partner is
// still set.
void ShowPair(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off, bool state) {
  if (engine::GameObject* o = on.get()) o->SetActive(state);
  if (engine::GameObject* o = off.get()) o->SetActive(!state);
}

AudioManager* Audio() {
  AudioManager* audio = AudioManager::instance.get();
  if (!audio) engine::Log("SoundManager: no AudioManager is alive; the toggle does nothing");
  return audio;
}

// The new state of a group, shown on its indicators and stored (1 on, 0 off).
bool Flip(bool state, const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off,
          const char* key) {
  // Flip does not change the caller's flag. The caller has to assign the result, or the stored
  // value and the indicators would disagree with the AudioManager.
  bool flipped = !state;
  ShowPair(on, off, flipped);
  engine::Prefs::SetInt(key, flipped ? 1 : 0);
  return flipped;
}

}  // namespace

void SoundManager::Awake() {
  Config::soundManager = this;
  StateAudio();
}

void SoundManager::StateAudio() {
  AudioManager* audio = AudioManager::instance.get();
  // Without a manager (a scene run on its own) both show on, as the game starts.
  ShowPair(EnableSFx, DisableSFx, audio ? audio->isSFX : true);
  ShowPair(EnableMusic, DisbleMusic, audio ? audio->isMusic : true);
}

void SoundManager::OnClickSFX(std::int32_t) {
  if (AudioManager* audio = Audio()) {
    // The assignment comes before the volume line, which reads the new flag. With effects on, Flip
    // returns false and stores 0, and the level becomes MinVolume, -80 dB by default.
    audio->isSFX = Flip(audio->isSFX, EnableSFx, DisableSFx, Constant::STATE_SOUND);
    audio->SetSFXVolume(audio->isSFX ? MaxVolume : MinVolume);
  }
}

void SoundManager::OnClickMusic(std::int32_t) {
  if (AudioManager* audio = Audio()) {
    audio->isMusic = Flip(audio->isMusic, EnableMusic, DisbleMusic, Constant::STATE_MUSIC);
    audio->SetMusicVolume(audio->isMusic ? MaxVolume : MinVolume);
  }
}

void SoundManager::ReapplySFX(std::int32_t) {
  AudioManager* audio = Audio();
  if (!audio) return;
  ShowPair(EnableSFx, DisableSFx, audio->isSFX);
  audio->SetSFXVolume(audio->isSFX ? MaxVolume : MinVolume);
}
