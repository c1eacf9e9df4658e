// OpenAL Soft: one AL source per voice, one AL buffer per clip (16-bit mono). The world is left-handed and
// OpenAL right-handed, so z is mirrored on the way in.
#include "platform/openal/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Implements voices on OpenAL Soft. OpenDevice or OpenLoopback opens a device, and MakeContext
// then makes its context current, which the al calls here depend on. A voice number is an index
// into voices_: destroying a voice frees its source but keeps the slot, so other numbers stay
// valid and CreateVoice can reuse it. Start binds the clip's cached buffer and pushes all
// parameters, while Update sends just those that differ from the last ones pushed.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen() {
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}
LPALCRENDERSAMPLESSOFT LoopbackRender() {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

// OpenAL Soft writes its own warnings to standard error, and the sound libraries it probes print theirs
// when there is no card. The game says in one line what it does about a missing device, so they are kept
// quiet while the device opens, unless the user asked for OpenAL's log.
bool UserWantsLibraryLog() { return std::getenv("ALSOFT_LOGLEVEL") != nullptr; }

// A scope guard that points file descriptor 2 at /dev/null and back. The descriptor belongs to the
// whole process, so output of other threads is dropped too while it is active.
class QuietStandardError {
 public:
  explicit QuietStandardError(bool active) {
    if (!active) return;
    // Text written before the switch is flushed to the real standard error.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    // Redirects only when a copy was saved, as there would be no way back otherwise.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    // Flushed while still redirected, so buffered library text does not appear after the restore.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// The last argument 0 keeps a value the user has already set.
void QuietLibraryLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

ALfloat Mirror(float z) { return -z; }

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string& whyNot) {
  // Read before QuietLibraryLog, which sets the same variable and would make the answer true every
  // time.
  bool quiet = !UserWantsLibraryLog();
  QuietLibraryLog();
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  {
    QuietStandardError hush(quiet);
    backend->device_ = alcOpenDevice(nullptr);
  }
  if (!backend->device_) {
    whyNot = "no audio output device opens";
    return nullptr;
  }
  // On failure the unique_ptr runs the destructor, which copes with a missing context and closes
  // the device.
  if (!backend->MakeContext(nullptr, whyNot)) return nullptr;
  const ALCchar* name = alcGetString(backend->device_, ALC_DEVICE_SPECIFIER);
  backend->description_ = name ? name : "OpenAL device";
  return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int frequency, std::string& whyNot) {
  QuietLibraryLog();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !LoopbackOpen() || !LoopbackRender()) {
    whyNot = "this OpenAL has no loopback devices (ALC_SOFT_loopback)";
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  backend->device_ = LoopbackOpen()(nullptr);
  if (!backend->device_) {
    whyNot = "the loopback device does not open";
    return nullptr;
  }
  backend->loopback_ = true;
  // Key and value pairs ended by 0. Stereo and float must agree with Render, which hands over two
  // floats per frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, 0};
  if (!backend->MakeContext(attributes, whyNot)) return nullptr;
  backend->description_ = "OpenAL loopback";
  return backend;
}

bool OpenAlBackend::MakeContext(const int* attributes, std::string& whyNot) {
  context_ = alcCreateContext(device_, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    whyNot = "the audio device opens but refuses a context";
    return false;
  }
  // Gain falls as the inverse of distance between the minimum and maximum distances. With a
  // minimum of 2 and OpenAL's default rolloff of 1, a source 8 away plays at 2 / (2 + 6) = 0.25;
  // past the maximum it fades no further.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

OpenAlBackend::~OpenAlBackend() {
  if (context_) {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still
    // holds. The context follows, and the device closes last.
    for (const Voice& v : voices_)
      if (v.live) alDeleteSources(1, &v.source);
    for (const auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

void OpenAlBackend::Render(std::vector<float>& interleaved, int frames) {
  // Filled with zeros first, so a device that is not loopback yields silence of the requested
  // length.
  interleaved.assign(static_cast<size_t>(frames) * 2, 0.0f);
  if (loopback_) LoopbackRender()(device_, interleaved.data(), frames);
}

unsigned OpenAlBackend::BufferOf(const AudioClip& clip) {
  // Keyed by the clip's address: a clip must stay where it is, and samples changed after the first
  // use are not uploaded again.
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  std::vector<ALshort> pcm(clip.data().size());
  // Clamping comes before scaling so loud samples do not overflow 16 bits: 0.5 becomes 16384 and
  // 1.5 becomes 32767.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<ALshort>(std::lround(std::clamp(clip.data()[i], -1.0f, 1.0f) * 32767.0f));
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(ALshort)),
               clip.frequency());
  buffers_[&clip] = buffer;
  return buffer;
}

void OpenAlBackend::Prepare(const AudioClip& clip) { BufferOf(clip); }

int OpenAlBackend::CreateVoice() {
  // Clears any older error, so the check below speaks only of alGenSources.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return -1;
  // OpenAL's default maximum gain is 1, which would cut off mixer boosts above 0 dB.
  alSourcef(source, AL_MAX_GAIN, AudioMixer::DbToGain(AudioMixer::kMaxDb));
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].live) continue;
    voices_[i] = {source, true, {}};
    return static_cast<int>(i);
  }
  voices_.push_back({source, true, {}});
  return static_cast<int>(voices_.size() - 1);
}

void OpenAlBackend::DestroyVoice(int voice) {
  // The live test makes destroying a voice twice do nothing.
  if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[static_cast<size_t>(voice)].live) return;
  Voice& v = voices_[static_cast<size_t>(voice)];
  alSourceStop(v.source);
  alDeleteSources(1, &v.source);
  v.live = false;
}

void OpenAlBackend::Apply(unsigned source, const VoiceParams& params, VoiceParams& pushed, bool force) {
  if (force || params.gain != pushed.gain) alSourcef(source, AL_GAIN, params.gain);
  // OpenAL accepts only a pitch above zero, so a pitch of 0 is sent as 0.001.
  if (force || params.pitch != pushed.pitch) alSourcef(source, AL_PITCH, std::clamp(params.pitch, 0.001f, 100.0f));
  if (force || params.spatial != pushed.spatial) {
    // A flat sound is placed at the listener itself: relative, at zero offset.
    alSourcei(source, AL_SOURCE_RELATIVE, params.spatial ? AL_FALSE : AL_TRUE);
    if (!params.spatial) alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
  if (params.spatial && (force || params.position != pushed.position))
    alSource3f(source, AL_POSITION, params.position.x, params.position.y, Mirror(params.position.z));
  if (force || params.minDistance != pushed.minDistance) alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, params.minDistance));
  if (force || params.maxDistance != pushed.maxDistance) alSourcef(source, AL_MAX_DISTANCE, std::max(0.01f, params.maxDistance));
  pushed = params;
}

void OpenAlBackend::Start(int voice, const AudioClip& clip, bool loop, float offsetSeconds, const VoiceParams& params) {
  if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
  Voice& v = voices_[static_cast<size_t>(voice)];
  // A source must be stopped before its buffer can be replaced.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferOf(clip)));
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // Forced, because the slot's pushed values may not match what the source holds.
  Apply(v.source, params, v.pushed, true);
  if (offsetSeconds > 0.0f) alSourcef(v.source, AL_SEC_OFFSET, offsetSeconds);
  alSourcePlay(v.source);
}

void OpenAlBackend::Stop(int voice) {
  if (voice >= 0 && voice < static_cast<int>(voices_.size())) alSourceStop(voices_[static_cast<size_t>(voice)].source);
}

void OpenAlBackend::SetPaused(int voice, bool paused) {
  if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
  ALuint source = voices_[static_cast<size_t>(voice)].source;
  ALint state = AL_STOPPED;
  // Asks for the state because alSourcePlay on a stopped source would restart a finished clip from
  // its beginning.
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (paused && state == AL_PLAYING) alSourcePause(source);
  if (!paused && state == AL_PAUSED) alSourcePlay(source);
}

void OpenAlBackend::SetLooping(int voice, bool loop) {
  if (voice >= 0 && voice < static_cast<int>(voices_.size()))
    alSourcei(voices_[static_cast<size_t>(voice)].source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::Update(int voice, const VoiceParams& params) {
  if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
  Voice& v = voices_[static_cast<size_t>(voice)];
  Apply(v.source, params, v.pushed, false);
}

void OpenAlBackend::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  // The initial position of 1e30 in the header lets the first real listener through.
  if (position == listenerPosition_ && forward == listenerForward_ && up == listenerUp_) return;
  listenerPosition_ = position;
  listenerForward_ = forward;
  listenerUp_ = up;
  alListener3f(AL_POSITION, position.x, position.y, Mirror(position.z));
  // OpenAL takes the forward vector and then the up vector, both mirrored like positions.
  const ALfloat orientation[6] = {forward.x, forward.y, Mirror(forward.z), up.x, up.y, Mirror(up.z)};
  alListenerfv(AL_ORIENTATION, orientation);
}

std::unique_ptr<AudioBackend> OpenAudioDevice(std::string& whyNot) { return OpenAlBackend::OpenDevice(whyNot); }

}  // namespace engine
