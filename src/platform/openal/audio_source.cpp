// AudioSource and AudioListener: the state the game reads and writes; the AudioSystem plays it.
#include <algorithm>

#include "platform/audio.h"
#include "platform/component_registry.h"

namespace engine {

// Holds the play state of sound sources and listeners and reports changes to the AudioSystem. A
// source registers in Awake and leaves in OnDestroy or its destructor; before Awake system_ is
// null, and Play and PlayOneShot do nothing. Besides its main clip a source has a fixed set of
// one-shot slots, and Stop ends both.
void AudioSource::Awake() {
  system_ = &AudioSystem::current();
  system_->Add(*this);
}

void AudioSource::OnEnable() {
  // Runs at every enable, not just the first, so switching the object off and on starts the clip
  // again from the beginning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (system_) system_->Remove(*this);
  // Cleared so that the destructor does not remove the source a second time.
  system_ = nullptr;
}

// An Engine that goes away frees its objects without lifecycle calls; the registration goes with them.
AudioSource::~AudioSource() {
  if (system_) system_->Remove(*this);
}

void AudioSource::NoticeClipChange() {
  // clip is a field that is written directly, so a change shows only by comparing it with the clip
  // Play started. Stop then ends the one-shots as well.
  if (playing_ && clip != playingClip_) Stop();
}

void AudioSource::Play() {
  if (!system_ || !clip || !enabled() || !gameObject().activeInHierarchy()) return;
  // Calling this on a source that is already playing restarts it from 0 and lifts a pause.
  playingClip_ = clip;
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
  system_->Started(*this);
}

void AudioSource::Stop() {
  bool any = playing_;
  for (const auto& shot : oneShots_) any = any || shot.clip;
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
  // Called before the slots are emptied, so they still hold their clips and voices at that moment.
  if (any && system_) system_->Stopped(*this);
  for (auto& shot : oneShots_) shot = OneShot{};
}

void AudioSource::Pause() {
  if (paused_) return;
  paused_ = true;
  // Paused reports both directions, here and in UnPause; paused_ is changed first so that it
  // already holds the new state.
  if (system_) system_->Paused(*this);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (system_) system_->Paused(*this);
}

bool AudioSource::isPlaying() {
  NoticeClipChange();
  if (paused_) return false;
  if (playing_) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return s.clip != nullptr; });
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!system_ || !oneShot || !enabled() || !gameObject().activeInHierarchy()) return;
  // A free slot, or the one-shot that has played longest makes way.
  int slot = 0;
  for (int i = 0; i < kMaxOneShots; ++i) {
    if (!oneShots_[static_cast<size_t>(i)].clip) {
      slot = i;
      break;
    }
    // With no slot free, this ends on the greatest time: for 0.4, 1.2 and 0.7 it picks the slot at
    // 1.2. Equal times keep the lower slot.
    if (oneShots_[static_cast<size_t>(i)].time > oneShots_[static_cast<size_t>(slot)].time) slot = i;
  }
  OneShot& shot = oneShots_[static_cast<size_t>(slot)];
  if (shot.clip) system_->StopOneShot(shot.voice);
  shot.clip = oneShot;
  // Negative scales become 0, while values above 1 are kept.
  shot.volumeScale = std::max(0.0f, volumeScale);
  shot.time = 0.0f;
  system_->StartOneShot(*this, slot);
}

float AudioSource::EffectiveGain() const {
  if (mute) return 0.0f;
  const AudioMixerGroup* group = output;
  // A source without an output goes through the master group. At volume 0.5 and a group gain of
  // 0.5 the result is 0.25.
  if (!group && system_) group = system_->mixer().master();
  return std::clamp(volume, 0.0f, 1.0f) * (group ? group->gain() : 1.0f);
}

void AudioListener::OnEnable() {
  system_ = &AudioSystem::current();
  system_->listeners_.push_back(this);
}

void AudioListener::OnDisable() {
  // The destructor calls this too, so a listener already disabled returns here.
  if (!system_) return;
  auto& listeners = system_->listeners_;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
  system_ = nullptr;
}

AudioListener::~AudioListener() { OnDisable(); }

void AudioSource::Describe(FieldTable<AudioSource>& fields) {
  fields.field("clip", &AudioSource::clip)
      .field("output", &AudioSource::output)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop)
      .method("Pause", &AudioSource::Pause)
      .method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
