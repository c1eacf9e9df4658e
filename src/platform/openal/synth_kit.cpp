// Noise tables, biquad designs, band-limited oscillators and loop helpers for the sound recipes.
#include "platform/openal/synth_kit.h"

#include <algorithm>

namespace engine::synth {

std::vector<float> NoiseTable(int length, std::uint32_t seed) {
  Noise noise(seed);
  std::vector<float> table(static_cast<size_t>(length));
  for (float& v : table) v = noise.Next();
  return table;
}

namespace {

struct Coefficients {
  float w, cosw, alpha;
};

Coefficients Prepare(float hz, float q) {
  // Capping hz at 0.45 of the rate (19845 Hz) keeps w below pi, so alpha stays positive for
  // positive hz and q; q must not be zero.
  float w = kTwoPi * std::min(hz, 0.45f * static_cast<float>(kRate)) / static_cast<float>(kRate);
  return {w, std::cos(w), std::sin(w) / (2.0f * q)};
}

}  // namespace

Biquad Biquad::LowPass(float hz, float q) {
  auto [w, c, alpha] = Prepare(hz, q);
  (void)w;
  Biquad f;
  // Each coefficient is divided by a0 because operator() has no a0 term.
  float a0 = 1.0f + alpha;
  f.b0_ = (1.0f - c) / 2.0f / a0;
  f.b1_ = (1.0f - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0f * c / a0;
  f.a2_ = (1.0f - alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(float hz, float q) {
  auto [w, c, alpha] = Prepare(hz, q);
  (void)w;
  Biquad f;
  float a0 = 1.0f + alpha;
  f.b0_ = (1.0f + c) / 2.0f / a0;
  f.b1_ = -(1.0f + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0f * c / a0;
  f.a2_ = (1.0f - alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(float hz, float q) {
  auto [w, c, alpha] = Prepare(hz, q);
  (void)w;
  Biquad f;
  float a0 = 1.0f + alpha;
  f.b0_ = alpha / a0;
  f.b1_ = 0.0f;
  f.b2_ = -alpha / a0;
  f.a1_ = -2.0f * c / a0;
  f.a2_ = (1.0f - alpha) / a0;
  return f;
}

// Smooths the jump at the phase wrap over one sample on either side, so dt must stay below 0.5. At
// t = 0 it returns -1, which puts Saw at -1 + 1 = 0, halfway down its jump.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float Saw(float phase, float dt) { return 2.0f * phase - 1.0f - PolyBlep(phase, dt); }

float Square(float phase, float dt) {
  float v = phase < 0.5f ? 1.0f : -1.0f;
  v += PolyBlep(phase, dt);
  // The falling edge is at phase 0.5; half a period's shift brings it to the wrap, where PolyBlep
  // acts.
  float shifted = phase + 0.5f;
  if (shifted >= 1.0f) shifted -= 1.0f;
  return v - PolyBlep(shifted, dt);
}

void AddWrapped(std::vector<float>& loop, int at, const std::vector<float>& sound, float gain) {
  if (loop.empty()) return;
  size_t n = loop.size();
  // % keeps a negative sign, hence the added n: at = -30 in a loop of 100 starts at 70.
  size_t start = static_cast<size_t>(((at % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
  for (size_t i = 0; i < sound.size(); ++i) loop[(start + i) % n] += gain * sound[i];
}

void Normalise(std::vector<float>& samples, float peak) {
  float loudest = 0.0f;
  for (float v : samples) loudest = std::max(loudest, std::fabs(v));
  // Silence has no peak to scale; dividing by it would give infinity.
  if (loudest <= 0.0f) return;
  float k = peak / loudest;
  for (float& v : samples) v *= k;
}

}  // namespace engine::synth
