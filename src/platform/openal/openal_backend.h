// The OpenAL Soft device behind the AudioSystem: the sound card, or a loopback device that renders into
// memory (tests measure what the mixer and pitch really do with it).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

class OpenAlBackend final : public AudioBackend {
 public:
  // The default output device; nullptr and a reason when it does not open.
  static std::unique_ptr<OpenAlBackend> OpenDevice(std::string& whyNot);
  // A device that plays nothing by itself and renders stereo float samples on request.
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int frequency, std::string& whyNot);
  ~OpenAlBackend() override;

  // Loopback only: renders the next frames (two floats, left and right, per frame).
  void Render(std::vector<float>& interleaved, int frames);

  std::string Describe() const override { return description_; }
  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Start(int voice, const AudioClip& clip, bool loop, float offsetSeconds, const VoiceParams& params) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  void SetLooping(int voice, bool loop) override;
  void Update(int voice, const VoiceParams& params) override;
  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  void Prepare(const AudioClip& clip) override;

 private:
  OpenAlBackend() = default;
  bool MakeContext(const int* attributes, std::string& whyNot);
  unsigned BufferOf(const AudioClip& clip);
  void Apply(unsigned source, const VoiceParams& params, VoiceParams& pushed, bool force);

  struct Voice {
    unsigned source = 0;
    bool live = false;
    VoiceParams pushed;
  };
  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  bool loopback_ = false;
  std::string description_;
  std::vector<Voice> voices_;
  std::map<const AudioClip*, unsigned> buffers_;
  Vec3 listenerPosition_{1e30f}, listenerForward_{0.0f}, listenerUp_{0.0f};
};

}  // namespace engine
