// Audio: clips, sources and a listener as scene components, and a mixer whose groups expose their levels in
// decibels. The model here is the truth (what plays, how loud, for how long), so game logic behaves the
// same with a device, without one, and headless; a backend (OpenAL Soft, or none) only makes it audible.
// Main thread only.
//
//   {"type": "AudioSource", "clip": "engine_idle", "output": "SFX", "loop": true, "playOnAwake": true}
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/scene.h"

namespace engine {

// Mono samples in -1..1. Clips never change. The game's own sounds are made once per process (they are the
// same for every Engine, and costly to make), so anything may keep a pointer to one; a clip made with Create
// belongs to the current Engine and goes with it.
class AudioClip {
 public:
  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int samples() const { return static_cast<int>(data_.size()); }
  float length() const { return frequency_ > 0 ? static_cast<float>(data_.size()) / static_cast<float>(frequency_) : 0.0f; }
  const std::vector<float>& data() const { return data_; }

  // A clip by name: one of the game's own sounds (made on first use) or one made with Create. nullptr when
  // there is no such clip.
  static const AudioClip* Find(std::string_view name);
  // Adds a clip to the current Engine; nullptr (and a log line) when the name is taken or the data is empty.
  static const AudioClip* Create(std::string name, std::vector<float> samples, int frequency);
  // Makes every one of the game's sounds now (the game does this at start, before it opens a device).
  static void SynthesiseAll();
  // The names of the game's own sounds.
  static const std::vector<std::string>& GameSoundNames();

  AudioClip(std::string name, std::vector<float> data, int frequency)
      : name_(std::move(name)), data_(std::move(data)), frequency_(frequency) {}

 private:
  std::string name_;
  std::vector<float> data_;
  int frequency_;
};

// The clips code made in one Engine (Engine::clips()).
class AudioClipLibrary {
 public:
  const AudioClip* Find(std::string_view name) const;
  const AudioClip* Add(std::unique_ptr<AudioClip> clip);

 private:
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

// A group of the mixer: its own level in dB, under its parent's.
class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const AudioMixerGroup* parent() const { return parent_; }
  float volumeDb() const { return volumeDb_; }
  // The linear gain of this group and every group above it; 0 when any of them is at -80 dB.
  float gain() const;

 private:
  friend class AudioMixer;
  std::string name_;
  AudioMixerGroup* parent_ = nullptr;
  float volumeDb_ = 0.0f;
  float defaultDb_ = 0.0f;
  std::string exposedAs_;  // the parameter that sets volumeDb_, "" when none
};

// The mixer: a tree of groups whose levels are set through exposed parameters ("MusicMaster", "SFXMixer",
// "BGMixer"). Levels are decibels in -80..20; -80 is silence, 0 is the clip as recorded. Owned by the
// AudioSystem; lives as long as the Engine.
class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  static float DbToGain(float db);  // 0 at or below -80 dB

  // Reads {"name": "Main", "groups": [{"name": "Master", "volume": 0, "exposed": "MusicMaster"},
  // {"name": "SFX", "parent": "Master", ...}]}. Throws DataError on malformed data.
  void Load(const Json& description);
  void LoadDefault();  // Master with SFX and BG under it, exposed as the game names them

  const std::string& name() const { return name_; }
  AudioMixerGroup* FindGroup(std::string_view name);
  AudioMixerGroup* master() { return groups_.empty() ? nullptr : groups_.front().get(); }

  // False (and nothing changes) when no parameter has that name. Levels are clamped to -80..20.
  bool SetFloat(std::string_view parameter, float db);
  bool GetFloat(std::string_view parameter, float& db) const;
  // Back to the level the mixer was loaded with.
  bool ClearFloat(std::string_view parameter);

 private:
  AudioMixerGroup* Exposed(std::string_view parameter) const;
  std::string name_ = "Main";
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

class AudioSystem;

// A sound emitter on a scene object. Its fields are plain and may be written at any time; the backend picks
// them up at the end of the frame. Setting clip to a different clip stops what was playing (as the game
// expects when it swaps the tyre sound); setting the same clip again changes nothing.
class AudioSource : public Component {
 public:
  static void Describe(FieldTable<AudioSource>& fields);  // for scene data and cloning
  const AudioClip* clip = nullptr;
  AudioMixerGroup* output = nullptr;  // nullptr: straight into the master group
  bool playOnAwake = true;            // plays whenever the component becomes enabled
  bool loop = false;
  bool mute = false;                  // keeps playing, silently
  float volume = 1.0f;                // 0..1
  float pitch = 1.0f;                 // playback rate; 2 is an octave up and twice as fast
  float spatialBlend = 0.0f;          // 0: flat 2D, 1: positioned in the world (0.5 and above count as 3D)
  float minDistance = 1.0f;           // 3D: full level within this distance
  float maxDistance = 500.0f;         // 3D: no further fall-off beyond this distance

  void Play();
  void Stop();  // also ends the one-shots
  void Pause();
  void UnPause();
  // True while the clip or a one-shot plays (a paused source is not playing).
  bool isPlaying();
  // Plays the clip once over whatever plays, at volume x volumeScale; the source's clip is left alone.
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
  float time() const { return time_; }  // seconds into the clip

  // The level that reaches the listener: volume, mute and the mixer groups above the source.
  float EffectiveGain() const;

  ~AudioSource() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  static constexpr int kMaxOneShots = 8;
  struct OneShot {
    const AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    float time = 0.0f;
    int voice = -1;
  };
  void NoticeClipChange();
  AudioSystem* system_ = nullptr;
  const AudioClip* playingClip_ = nullptr;  // what Play started; differs from clip after a swap
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  int voice_ = -1;
  bool voiceLoop_ = false;  // the looping flag the voice was last given
  std::array<OneShot, kMaxOneShots> oneShots_{};
};

// Where the player hears from: the main camera carries it. Without one the listener sits at the origin.
class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioSystem* system_ = nullptr;  // set while registered
};

// What one voice of a backend should sound like now.
struct VoiceParams {
  float gain = 1.0f;
  float pitch = 1.0f;
  bool spatial = false;
  Vec3 position{0.0f};
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
};

// A device that plays voices. Voices are numbered by the backend; -1 means none could be had.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string Describe() const = 0;  // the device, for the log
  virtual int CreateVoice() = 0;
  virtual void DestroyVoice(int voice) = 0;
  virtual void Start(int voice, const AudioClip& clip, bool loop, float offsetSeconds, const VoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void SetLooping(int voice, bool loop) = 0;
  virtual void Update(int voice, const VoiceParams& params) = 0;
  virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
  virtual void Prepare(const AudioClip& clip) = 0;  // uploads the samples ahead of the first play
};

// The OpenAL Soft device (openal/openal_backend.cpp); nullptr and a reason when none opens.
std::unique_ptr<AudioBackend> OpenAudioDevice(std::string& whyNot);

// The audio of one Engine: the mixer, the sources, playback time, and the backend. Headless it has no
// backend and is silent, with the same state. The program installs it (app::InstallSubsystems).
class AudioSystem final : public Subsystem {
 public:
  // backend may be nullptr (silent). The mixer is read from settings/audio_mixer.json of the assets.
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  // The current Engine's audio; MissingSubsystem when none was installed.
  static AudioSystem& current();

  AudioMixer& mixer() { return mixer_; }
  AudioBackend* backend() { return backend_.get(); }
  bool silent() const { return !backend_; }
  int sourceCount() const { return static_cast<int>(sources_.size()); }

  void RunPhase(FramePhase phase, Engine& engine) override;  // EndOfFrame: sources advance, the device follows

 private:
  friend class AudioSource;
  friend class AudioListener;
  void Add(AudioSource& source);
  void Remove(AudioSource& source);
  void Started(AudioSource& source);
  void Stopped(AudioSource& source);
  void Paused(AudioSource& source);  // the source's own pause flag changed
  void StartOneShot(AudioSource& source, int slot);
  void StopOneShot(int& voice);
  VoiceParams ParamsOf(const AudioSource& source, float gainScale) const;
  void Advance(AudioSource& source, float dt);
  void PushListener();

  int TakeVoice();
  void GiveBack(int voice);

  std::unique_ptr<AudioBackend> backend_;
  AudioMixer mixer_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<int> spareVoices_;  // one-shot voices kept for the next one-shot
  bool wasPaused_ = false;
};

// Scene data names clips, groups and the mixer by name; an unknown name refuses the file.
template <>
struct Codec<const AudioClip*> {
  static void Read(const Json& j, const AudioClip*& v, ReadContext&);
  static Json Write(const AudioClip* const& v, WriteContext&) { return v ? Json(v->name()) : Json(nullptr); }
};
template <>
struct Codec<AudioMixerGroup*> {
  static void Read(const Json& j, AudioMixerGroup*& v, ReadContext&);
  static Json Write(AudioMixerGroup* const& v, WriteContext&) { return v ? Json(v->name()) : Json(nullptr); }
};
template <>
struct Codec<AudioMixer*> {
  static void Read(const Json& j, AudioMixer*& v, ReadContext&);
  static Json Write(AudioMixer* const& v, WriteContext&) { return v ? Json(v->name()) : Json(nullptr); }
};

}  // namespace engine
