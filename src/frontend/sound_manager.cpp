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

void ShowPair(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off, bool state) {
  if (engine::GameObject* o = on.get()) o->SetActive(state);
  if (engine::GameObject* o = off.get()) o->SetActive(!state);
}

AudioManager* Audio() {
  AudioManager* audio = AudioManager::instance.get();
  if (!audio) engine::Log("SoundManager: no AudioManager is alive; the toggle does nothing");
  return audio;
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
  AudioManager* audio = Audio();
  if (!audio) return;
  bool on = !audio->isSFX;
  ShowPair(EnableSFx, DisableSFx, on);
  audio->SetSFXVolume(on ? MaxVolume : MinVolume);
  audio->isSFX = on;
  engine::Prefs::SetInt(Constant::STATE_SOUND, on ? 1 : 0);
}

void SoundManager::OnClickMusic(std::int32_t) {
  AudioManager* audio = Audio();
  if (!audio) return;
  bool on = !audio->isMusic;
  ShowPair(EnableMusic, DisbleMusic, on);
  audio->SetMusicVolume(on ? MaxVolume : MinVolume);
  audio->isMusic = on;
  engine::Prefs::SetInt(Constant::STATE_MUSIC, on ? 1 : 0);
}

void SoundManager::ReapplySFX(std::int32_t) {
  AudioManager* audio = Audio();
  if (!audio) return;
  ShowPair(EnableSFx, DisableSFx, audio->isSFX);
  audio->SetSFXVolume(audio->isSFX ? MaxVolume : MinVolume);
}
