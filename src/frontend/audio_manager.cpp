/*
 * Turns two stored on/off settings into decibel levels on the mixer. SetSateAudio only refreshes
 * the flags and SetVolume only applies them, so after a stored setting changes both must run, in
 * that order, before the change is heard. Neither touches the master level.
 */
#include "frontend/audio_manager.h"

#include "core/constant.h"
#include "platform/fields.h"
#include "platform/prefs.h"

void AudioManager::Describe(engine::FieldTable<AudioManager>& fields) {
  fields.field("audiomixer", &AudioManager::audiomixer)
      .field("isSFX", &AudioManager::isSFX)
      .field("isMusic", &AudioManager::isMusic)
      .field("maxVolume", &AudioManager::maxVolume)
      .field("minVolume", &AudioManager::minVolume)
      .method("SetSFXVolume", &AudioManager::SetSFXVolume)
      .method("SetMusicVolume", &AudioManager::SetMusicVolume)
      .method("SetMasterVolume", &AudioManager::SetMasterVolume)
      .method("SetSateAudio", &AudioManager::SetSateAudio)
      .method("SetVolume", &AudioManager::SetVolume);
}

void AudioManager::Awake() {
  // A later copy (the scene loaded again) leaves the live manager and the mixer alone.
  if (instance) return;
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
  SetSateAudio();
  SetVolume();
}

// The mixer set on the component wins; otherwise the audio system is asked on each call, so no
// fallback pointer is kept that could go stale.
engine::AudioMixer& AudioManager::Mixer() {
  return audiomixer ? *audiomixer : engine::AudioSystem::current().mixer();
}

void AudioManager::SetSFXVolume(float db) { Mixer().SetFloat(Constant::MIXER_SFX, db); }
void AudioManager::SetMusicVolume(float db) { Mixer().SetFloat(Constant::MIXER_BG, db); }
void AudioManager::SetMasterVolume(float db) { Mixer().SetFloat(Constant::MIXER_MASTER, db); }

void AudioManager::SetSateAudio() {
  // Only a stored 1 counts as on; another number reads as off.
  isSFX = engine::Prefs::GetInt(Constant::STATE_SOUND, 1) == 1;
  isMusic = engine::Prefs::GetInt(Constant::STATE_MUSIC, 1) == 1;
}

void AudioManager::SetVolume() {
  SetSFXVolume(isSFX ? maxVolume : minVolume);
  SetMusicVolume(isMusic ? maxVolume : minVolume);
}
