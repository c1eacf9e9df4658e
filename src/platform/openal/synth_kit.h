// Small signal-processing parts for the sound recipes: deterministic noise, band-limited oscillators,
// biquad filters and helpers that make a sound loop seamlessly. Everything runs at synth::kRate.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/openal/sound_synth.h"

namespace engine::synth {

constexpr float kTwoPi = 6.28318530718f;

inline float Seconds(int sample) { return static_cast<float>(sample) / static_cast<float>(kRate); }
inline int Samples(float seconds) { return static_cast<int>(seconds * static_cast<float>(kRate) + 0.5f); }
inline float MidiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// xorshift: the same "random" sounds on every run and machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
  }
  float Unit() { return 0.5f * (Next() + 1.0f); }  // 0..1

 private:
  std::uint32_t state_;
};

// A table of white noise; read modulo its length it repeats exactly, which is what a loop needs.
std::vector<float> NoiseTable(int length, std::uint32_t seed);

// Transposed direct form II biquad with the usual cookbook designs.
class Biquad {
 public:
  static Biquad LowPass(float hz, float q);
  static Biquad HighPass(float hz, float q);
  static Biquad BandPass(float hz, float q);  // 0 dB peak gain
  float operator()(float x) {
    float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// One-pole low-pass whose cutoff may change every sample.
class OnePole {
 public:
  float operator()(float x, float hz) {
    float a = 1.0f - std::exp(-kTwoPi * hz / static_cast<float>(kRate));
    z_ += a * (x - z_);
    return z_;
  }

 private:
  float z_ = 0.0f;
};

// Band-limited step correction for saw and square oscillators (phase in 0..1, dt = frequency / rate).
float PolyBlep(float phase, float dt);
float Saw(float phase, float dt);
float Square(float phase, float dt);
inline float Triangle(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

// Runs a per-sample generator over two periods and keeps the second, so filters are in their steady state
// and the last sample leads into the first exactly as inside the loop.
template <class Generator>
std::vector<float> Periodic(int length, Generator generate) {
  std::vector<float> out(static_cast<size_t>(length));
  for (int i = 0; i < 2 * length; ++i) {
    float v = generate(i);
    if (i >= length) out[static_cast<size_t>(i - length)] = v;
  }
  return out;
}

// Adds a sound that starts at `at` into a loop buffer, wrapping its tail round to the start.
void AddWrapped(std::vector<float>& loop, int at, const std::vector<float>& sound, float gain);

// Scales linearly so the loudest sample has the given magnitude.
void Normalise(std::vector<float>& samples, float peak);

}  // namespace engine::synth
