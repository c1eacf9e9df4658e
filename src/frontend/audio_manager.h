// The one owner of the game's mixer for the whole run: the on/off state of sound effects and music, and
// the levels they stand for. The first manager registers, survives scene loads and applies the stored
// states at once, so a player who switched music off hears none from the first frame of the next launch.
#pragma once

#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/scene.h"

class AudioManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<AudioManager>& fields);

  static inline engine::Ref<AudioManager> instance;

  engine::AudioMixer* audiomixer = nullptr;  // the game's mixer when the scene names none
  bool isSFX = true;
  bool isMusic = true;
  float maxVolume = 0.0f;    // dB, a switched-on group
  float minVolume = -80.0f;  // dB, a switched-off group

  void Awake() override;

  void SetSFXVolume(float db);
  void SetMusicVolume(float db);
  void SetMasterVolume(float db);
  // Reads "Status SFX" and "Status Music"; an absent key means on, as on a fresh install.
  void SetSateAudio();
  // Puts both groups at the levels their states stand for.
  void SetVolume();

 private:
  engine::AudioMixer& Mixer();
};
