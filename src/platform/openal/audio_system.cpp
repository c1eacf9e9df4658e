// The audio of one Engine: keeps every source's playback time, ends clips, and mirrors the sources onto the
// backend at the end of each frame.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/audio.h"

namespace engine {
namespace {

// Runs playback on the engine's own clock: at EndOfFrame, RunPhase passes on a change of
// application pause, advances each source's time, ends finished clips and then pushes gain, pitch
// and position to the backend. A source keeps one voice from its first start until Remove, while
// one-shots borrow voices from spareVoices_ and hand them back when they end. The backend may be
// null; time still runs and clips still end, only without sound. Mixer settings that are missing
// or fail to parse or load give way to the default mixer.
void LoadMixerSettings(AudioMixer& mixer, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    Log("audio: no mixer settings in " + file + "; using Master with SFX and BG");
    mixer.LoadDefault();
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    mixer.Load(Json::parse(text.str()));
  } catch (const std::exception& e) {
    Log("audio: " + file + ": " + e.what() + "; using Master with SFX and BG");
    mixer.LoadDefault();
  }
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  LoadMixerSettings(mixer_, Engine::current().options().assetDir + "/settings/audio_mixer.json");
  if (backend_) {
    // Everything is made and uploaded now, so the first coin or crash does not stall a frame.
    AudioClip::SynthesiseAll();
    // SynthesiseAll has to come first, because the result of each Find is dereferenced.
    for (const std::string& name : AudioClip::GameSoundNames()) backend_->Prepare(*AudioClip::Find(name));
  }
}

AudioSystem::~AudioSystem() {
  // The world goes first when an Engine ends and its sources unregister as they are freed.
  if (backend_)
    for (int voice : spareVoices_) backend_->DestroyVoice(voice);
}

AudioSystem& AudioSystem::current() {
  Engine& engine = Engine::current();
  return engine.Require<AudioSystem>();
}

void AudioSystem::Add(AudioSource& source) { sources_.push_back(&source); }

// The source's own voice is destroyed, not pooled, and voice_ goes back to -1 so a later start
// makes a new one. Once the pointer is erased, RunPhase no longer touches the source.
void AudioSystem::Remove(AudioSource& source) {
  source.Stop();
  if (backend_ && source.voice_ >= 0) backend_->DestroyVoice(source.voice_);
  source.voice_ = -1;
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

// The result can be negative when the pool is empty and the backend has no voice left, so callers
// must check it. They must also have a backend.
int AudioSystem::TakeVoice() {
  if (!spareVoices_.empty()) {
    int voice = spareVoices_.back();
    spareVoices_.pop_back();
    return voice;
  }
  return backend_->CreateVoice();
}

void AudioSystem::GiveBack(int voice) {
  if (voice < 0) return;
  // Stopped before it is pooled, so a waiting voice is silent.
  backend_->Stop(voice);
  spareVoices_.push_back(voice);
}

VoiceParams AudioSystem::ParamsOf(const AudioSource& source, float gainScale) const {
  VoiceParams p;
  p.gain = source.EffectiveGain() * gainScale;
  p.pitch = std::max(0.0f, source.pitch);
  // A switch, not a mix: a blend of 0.49 plays flat, 0.5 plays fully positioned.
  p.spatial = source.spatialBlend >= 0.5f;
  if (p.spatial) p.position = source.transform().position();
  p.minDistance = source.minDistance;
  p.maxDistance = source.maxDistance;
  return p;
}

void AudioSystem::Started(AudioSource& source) {
  if (!backend_) return;
  if (source.voice_ < 0) source.voice_ = backend_->CreateVoice();
  if (source.voice_ < 0) return;  // the device has no voice left: this one stays silent
  backend_->Start(source.voice_, *source.playingClip_, source.loop, 0.0f, ParamsOf(source, 1.0f));
  // Remembers the loop flag the device has, so RunPhase sends it again only after a change.
  source.voiceLoop_ = source.loop;
  // A sound started during an application pause is held at once and resumes with the others.
  if (wasPaused_) backend_->SetPaused(source.voice_, true);
}

void AudioSystem::Stopped(AudioSource& source) {
  if (!backend_) return;
  if (source.voice_ >= 0) backend_->Stop(source.voice_);
  for (auto& shot : source.oneShots_) StopOneShot(shot.voice);
}

void AudioSystem::Paused(AudioSource& source) {
  if (!backend_) return;
  // Either pause holds the sound, so resuming the application leaves a source silent that was
  // paused by itself.
  bool paused = source.paused_ || wasPaused_;
  if (source.voice_ >= 0 && source.playing_) backend_->SetPaused(source.voice_, paused);
  for (const auto& shot : source.oneShots_)
    if (shot.voice >= 0) backend_->SetPaused(shot.voice, paused);
}

void AudioSystem::StartOneShot(AudioSource& source, int slot) {
  if (!backend_) return;
  auto& shot = source.oneShots_[static_cast<size_t>(slot)];
  shot.voice = TakeVoice();
  if (shot.voice < 0) return;
  backend_->Start(shot.voice, *shot.clip, false, 0.0f, ParamsOf(source, shot.volumeScale));
  if (source.paused_ || wasPaused_) backend_->SetPaused(shot.voice, true);
}

// Takes the voice by reference so the slot forgets it; a voice already at -1 is accepted.
void AudioSystem::StopOneShot(int& voice) {
  if (backend_ && voice >= 0) GiveBack(voice);
  voice = -1;
}

void AudioSystem::Advance(AudioSource& source, float dt) {
  float rate = std::max(0.0f, source.pitch);
  if (source.playing_ && !source.paused_) {
    float length = source.playingClip_->length();
    source.time_ += dt * rate;
    if (source.time_ >= length) {
      // A looping clip keeps the overshoot: 4.5 s into a 2 s clip becomes 0.5 s. A clip of zero
      // length ends instead, since fmod by zero gives NaN.
      if (source.loop && length > 0.0f) {
        source.time_ = std::fmod(source.time_, length);
      } else {
        source.playing_ = false;
        source.time_ = 0.0f;
        if (backend_ && source.voice_ >= 0) backend_->Stop(source.voice_);
      }
    }
  }
  if (source.paused_) return;
  for (auto& shot : source.oneShots_) {
    if (!shot.clip) continue;
    shot.time += dt * rate;
    if (shot.time >= shot.clip->length()) {
      // The voice goes back before the slot is reset, or its number would be lost.
      StopOneShot(shot.voice);
      shot = AudioSource::OneShot{};
    }
  }
}

void AudioSystem::PushListener() {
  // The first active and enabled listener in the list wins; with none, the ear sits at the origin
  // facing +z.
  for (AudioListener* listener : listeners_) {
    if (!listener->isActiveAndEnabled()) continue;
    const Transform& t = listener->transform();
    backend_->SetListener(t.position(), t.forward(), t.up());
    return;
  }
  backend_->SetListener(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
}

void AudioSystem::RunPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::EndOfFrame) return;
  bool paused = engine.applicationPaused();
  if (paused != wasPaused_) {
    // Set before the loop, because Paused reads it.
    wasPaused_ = paused;
    for (AudioSource* source : sources_) Paused(*source);
  }
  // Audio runs on real time: slow motion and a stopped game clock do not stretch a sound.
  float dt = paused ? 0.0f : engine.clock().unscaledDeltaTime();
  for (AudioSource* source : sources_) {
    source->NoticeClipChange();
    Advance(*source, dt);
  }
  if (!backend_) return;
  // A second pass after all sources have advanced, so a clip that has just ended gets no update.
  for (AudioSource* source : sources_) {
    if (source->voice_ >= 0 && source->playing_) {
      backend_->Update(source->voice_, ParamsOf(*source, 1.0f));
      if (source->voiceLoop_ != source->loop) {
        backend_->SetLooping(source->voice_, source->loop);
        source->voiceLoop_ = source->loop;
      }
    }
    for (const auto& shot : source->oneShots_)
      if (shot.voice >= 0) backend_->Update(shot.voice, ParamsOf(*source, shot.volumeScale));
  }
  PushListener();
}

void Codec<AudioMixerGroup*>::Read(const Json& j, AudioMixerGroup*& v, ReadContext&) {
  // Cleared first, so JSON null means no group and a failed lookup leaves no stale pointer.
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) throw DataError("expected the name of a mixer group");
  v = AudioSystem::current().mixer().FindGroup(j.get<std::string>());
  if (!v) throw DataError("no mixer group named '" + j.get<std::string>() + "'");
}

void Codec<AudioMixer*>::Read(const Json& j, AudioMixer*& v, ReadContext&) {
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) throw DataError("expected the name of a mixer");
  AudioMixer& mixer = AudioSystem::current().mixer();
  // The system has one mixer, so a name can only match that one or fail.
  if (j.get<std::string>() != mixer.name()) throw DataError("no mixer named '" + j.get<std::string>() + "'");
  v = &mixer;
}

}  // namespace engine
