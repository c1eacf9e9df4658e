// The recipes of the game's sounds. Loops are one period long: every frequency in them is a whole number of
// cycles per loop and their noise comes from tables read modulo the loop length.
#include "platform/openal/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/openal/synth_kit.h"

namespace engine::synth {
namespace {

// ---- Engine layers --------------------------------------------------------------------------------------

// One second of an engine: firing pulses (a burst of noise and a tone each, a little uneven from pulse to
// pulse), the crank's fundamental and its harmonics, through a low-pass that sets how bright it sounds.
struct EngineVoice {
  // A whole number, so one second holds complete pulses; it must be above zero because it is also
  // used as a divisor and a table size.
  int firingHz;
  // The main low-pass sits here and a second one, fed by the bursts alone, at half of it.
  float cutoffHz;
  float noise;
  float saw;     // buzz of the exhaust
  float whine;   // intake whine at 8x the firing rate
  // Fixed per layer, so the noise and the unevenness come out the same on each run.
  std::uint32_t seed;
};

std::vector<float> MakeEngine(const EngineVoice& v) {
  const int n = kRate;
  // One second of noise, indexed modulo n, so a repeated pass reads the same values.
  std::vector<float> table = NoiseTable(n, v.seed);
  std::vector<float> unevenness(static_cast<size_t>(v.firingHz));
  // A seed derived from the first, 78 for seed 11, so the pulse strengths do not follow the noise
  // table.
  Noise jitter(v.seed * 7u + 1u);
  for (float& u : unevenness) u = 1.0f + 0.18f * jitter.Next();
  Biquad body = Biquad::LowPass(v.cutoffHz, 0.9f);
  Biquad rumble = Biquad::LowPass(v.cutoffHz * 0.5f, 0.7f);
  const float f = static_cast<float>(v.firingHz);
  // Cycles per sample, which Saw takes along with the phase.
  const float dt = f / static_cast<float>(kRate);
  std::vector<float> out = Periodic(n, [&](int i) {
    float t = Seconds(i % n);
    float cycles = t * f;
    // Splits time into a pulse number and a place within the pulse. At 36 Hz and t = 0.51 there
    // are 18.36 cycles, which is pulse 18 at phase 0.36.
    float phase = cycles - std::floor(cycles);
    // The modulo keeps the index inside unevenness should cycles round up to firingHz.
    int pulse = static_cast<int>(cycles) % v.firingHz;
    // Falls from 1 to about 0.001 within one pulse, so each burst has died before the next begins.
    float envelope = std::exp(-phase * 7.0f) * unevenness[static_cast<size_t>(pulse)];
    float burst = envelope * (v.noise * table[static_cast<size_t>(i % n)] + 0.8f * std::sin(kTwoPi * 2.0f * cycles));
    float tone = 0.55f * std::sin(kTwoPi * cycles) + 0.25f * std::sin(kTwoPi * 3.0f * cycles + 0.7f) +
                 v.saw * Saw(phase, dt);
    float whine = v.whine * std::sin(kTwoPi * 8.0f * cycles);
    // The whine joins after the filters, so the low-pass does not dull it.
    float x = body(burst + tone) + rumble(0.4f * burst) + whine;
    // Bends peaks smoothly below 1. It depends on the current sample alone, so it cannot disturb
    // the loop's seam.
    return std::tanh(1.6f * x);
  });
  Normalise(out, 0.75f);
  return out;
}

// From idle to high, the firing rate, cutoff, noise, buzz and whine all rise. The whine is absent
// at idle and lies at 416 Hz and 640 Hz in the other two.
std::vector<float> EngineIdle() { return MakeEngine({36, 650.0f, 0.35f, 0.10f, 0.0f, 11u}); }
std::vector<float> EngineLow() { return MakeEngine({52, 1400.0f, 0.45f, 0.25f, 0.02f, 23u}); }
std::vector<float> EngineHigh() { return MakeEngine({80, 3200.0f, 0.60f, 0.35f, 0.05f, 37u}); }

// ---- Loops of noise and tone ----------------------------------------------------------------------------

std::vector<float> NitroHiss() {
  const int n = kRate;
  std::vector<float> table = NoiseTable(n, 101u);
  // Both filters carry state from sample to sample, so each must be called once per sample and in
  // order.
  Biquad high = Biquad::HighPass(1500.0f, 0.7f);
  Biquad band = Biquad::BandPass(4200.0f, 0.6f);
  std::vector<float> out = Periodic(n, [&](int i) {
    float t = Seconds(i % n);
    // Swings between 0.72 and 1.28 at most. Rates of 7 and 23 Hz complete whole cycles in the
    // one-second loop.
    float flutter = 1.0f + 0.2f * std::sin(kTwoPi * 7.0f * t) + 0.08f * std::sin(kTwoPi * 23.0f * t);
    return band(high(table[static_cast<size_t>(i % n)])) * flutter;
  });
  Normalise(out, 0.6f);
  return out;
}

std::vector<float> Skid() {
  // A tyre squeal: a wobbling tone near 1.15 kHz with its overtones, over a band of noise. The wobble's
  // rates are whole hertz, so the tone's phase comes back to where it started after one second.
  const int n = kRate;
  std::vector<float> table = NoiseTable(n, 202u);
  Biquad band = Biquad::BandPass(2200.0f, 1.0f);
  // Kept as a double because it is a running sum over a whole second; small errors would show at
  // the seam.
  double phase = 0.0;
  std::vector<float> out = Periodic(n, [&](int i) {
    float t = Seconds(i % n);
    // The three wobbles average to zero over the second, leaving 1150 whole cycles. The pitch
    // stays within 1035 and 1265 Hz.
    float hz = 1150.0f + 60.0f * std::sin(kTwoPi * 3.0f * t) + 35.0f * std::sin(kTwoPi * 7.0f * t + 1.0f) +
               20.0f * std::sin(kTwoPi * 13.0f * t + 2.0f);
    // Each pass over the loop starts the tone afresh, so rounding left from an earlier pass is not
    // carried on.
    if (i % n == 0) phase = 0.0;
    float p = static_cast<float>(phase);
    phase += hz / static_cast<float>(kRate);
    phase -= std::floor(phase);
    float tone = std::sin(kTwoPi * p) + 0.4f * std::sin(2.0f * kTwoPi * p) + 0.15f * std::sin(3.0f * kTwoPi * p);
    float tremble = 0.7f + 0.3f * std::sin(kTwoPi * 11.0f * t);
    // The tremble, between 0.4 and 1, shakes the tone only; the noise stays steady.
    return 0.6f * tone * tremble + 0.9f * band(table[static_cast<size_t>(i % n)]);
  });
  Normalise(out, 0.55f);
  return out;
}

std::vector<float> Rolling() {
  const int n = kRate;
  std::vector<float> table = NoiseTable(n, 303u);
  // Two equal low-passes in series cut the highs more steeply than one. They are separate objects
  // because each keeps its own state.
  Biquad low1 = Biquad::LowPass(350.0f, 0.7f);
  Biquad low2 = Biquad::LowPass(350.0f, 0.7f);
  std::vector<float> out = Periodic(n, [&](int i) {
    float t = Seconds(i % n);
    float swell = 1.0f + 0.25f * std::sin(kTwoPi * 9.0f * t);
    // The 38 Hz hum is added outside the swell and keeps its level.
    return low2(low1(table[static_cast<size_t>(i % n)])) * swell + 0.05f * std::sin(kTwoPi * 38.0f * t);
  });
  Normalise(out, 0.5f);
  return out;
}

std::vector<float> RollingDirt() {
  // Rolling on loose ground: the rumble, plus the crackle of stones as short bursts at fixed places.
  const int n = kRate;
  std::vector<float> table = NoiseTable(n, 404u);
  // Holds the bursts for one whole loop before filtering, so that stones can overlap and add up.
  std::vector<float> stones(static_cast<size_t>(n), 0.0f);
  Noise pick(405u);
  for (int s = 0; s < 70; ++s) {
    // Each stone draws its place and then its strength from the same sequence. An extra draw or a
    // changed order would move all later stones.
    int at = static_cast<int>(pick.Unit() * static_cast<float>(n - 1));
    float strength = 0.4f + 0.6f * pick.Unit();
    int length = Samples(0.004f);
    // A burst lasts 4 ms and fades to about 2 percent. Its position wraps modulo n, so a stone
    // near the end carries on at the start of the loop; starting the noise at three times the
    // position gives stones different grain.
    for (int k = 0; k < length; ++k)
      stones[static_cast<size_t>((at + k) % n)] += strength * std::exp(-static_cast<float>(k) / (0.25f * length)) *
                                                   table[static_cast<size_t>((at * 3 + k) % n)];
  }
  Biquad low = Biquad::LowPass(300.0f, 0.7f);
  Biquad crackle = Biquad::BandPass(2000.0f, 0.8f);
  std::vector<float> out = Periodic(n, [&](int i) {
    size_t k = static_cast<size_t>(i % n);
    return 0.8f * low(table[k]) + 1.4f * crackle(stones[k]);
  });
  Normalise(out, 0.5f);
  return out;
}

// f(t) = low + (high - low)(1 - cos(2 pi t / period)) / 2: the mean frequency times the loop length is a
// whole number for both sirens, so the sweep's phase closes on itself.
std::vector<float> Siren(float low, float high, float period, float seconds, float buzz) {
  // The length must also hold a whole number of sweep periods, or the pitch itself would jump at
  // the seam.
  const int n = Samples(seconds);
  std::vector<float> out(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    // Starts at low, reaches high after half a period and returns.
    float hz = low + (high - low) * 0.5f * (1.0f - std::cos(kTwoPi * t / period));
    float p = static_cast<float>(phase);
    // The overtones are whole multiples of the phase, so wrapping it by 1 causes no jump in them.
    float v = std::sin(kTwoPi * p) + buzz * std::sin(2.0f * kTwoPi * p) + 0.5f * buzz * std::sin(3.0f * kTwoPi * p);
    out[static_cast<size_t>(i)] = std::tanh(1.4f * v);
    // Advanced after use, so the first sample sits at phase 0, where the last one leads back to.
    phase += hz / static_cast<float>(kRate);
    phase -= std::floor(phase);
  }
  Normalise(out, 0.55f);
  return out;
}

// The wail averages 975 Hz over 4 s, 3900 cycles in one sweep. The yelp averages 1100 Hz over 2 s,
// 2200 cycles in eight sweeps.
std::vector<float> SirenWail() { return Siren(650.0f, 1300.0f, 4.0f, 4.0f, 0.35f); }
std::vector<float> SirenYelp() { return Siren(700.0f, 1500.0f, 0.25f, 2.0f, 0.5f); }

// ---- One-shots ------------------------------------------------------------------------------------------

std::vector<float> GearChange() {
  // Two strikes 60 ms apart, over a low thump and a thin metallic ring that both start at once.
  const int n = Samples(0.18f);
  std::vector<float> table = NoiseTable(n, 505u);
  Biquad click = Biquad::BandPass(2500.0f, 2.0f);
  Biquad clack = Biquad::BandPass(1800.0f, 3.0f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    float noise = table[static_cast<size_t>(i)];
    float thump = 0.7f * std::sin(kTwoPi * 70.0f * t) * std::exp(-t / 0.035f);
    float first = click(noise) * std::exp(-t / 0.006f) * 3.0f;
    // The test holds back the second strike. Before 0.06 s the exponent would be positive and the
    // factor huge, exp(6) or about 403 at t = 0.
    float later = t >= 0.06f ? clack(noise) * std::exp(-(t - 0.06f) / 0.01f) * 2.0f : 0.0f;
    float ring = 0.15f * std::sin(kTwoPi * 3100.0f * t) * std::exp(-t / 0.03f);
    out[static_cast<size_t>(i)] = thump + first + later + ring;
  }
  Normalise(out, 0.8f);
  return out;
}

std::vector<float> Crash() {
  const int n = Samples(1.3f);
  std::vector<float> table = NoiseTable(n, 606u);
  OnePole sweep;
  // The partials are not multiples of one base, which makes them sound like struck metal. Each
  // pairs with the decay at the same index, the higher ones dying sooner.
  constexpr std::array<float, 5> partials = {430.0f, 1130.0f, 1790.0f, 2650.0f, 3710.0f};
  constexpr std::array<float, 5> decays = {0.6f, 0.45f, 0.35f, 0.3f, 0.25f};
  std::vector<float> debris(static_cast<size_t>(n), 0.0f);
  Noise pick(607u);
  for (int d = 0; d < 25; ++d) {
    float at = 0.1f + 0.8f * pick.Unit();
    // Later pieces fall more softly: the first factor is 0.7 at 0.3 s and 0.2 at 0.8 s.
    float strength = (1.0f - at) * (0.5f + 0.5f * pick.Unit());
    int start = Samples(at);
    // A one-shot must not wrap, so a piece that reaches the end is cut there. Steps of 7 through
    // the table give it a different grain from the main smash.
    for (int k = 0; k < Samples(0.006f) && start + k < n; ++k)
      debris[static_cast<size_t>(start + k)] += strength * table[static_cast<size_t>((start + 7 * k) % n)];
  }
  Biquad tick = Biquad::BandPass(3000.0f, 1.2f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    // The noise darkens as it fades: the cutoff starts at 7000 Hz, is about 2765 Hz after 0.15 s
    // and settles towards 300 Hz.
    float cutoff = 300.0f + 6700.0f * std::exp(-t / 0.15f);
    float smash = sweep(table[static_cast<size_t>(i)], cutoff) * std::exp(-t / 0.35f) * 2.0f;
    // The pitch is the slope of the phase, 90 - 40t, so it drops from 90 Hz to 70 Hz in half a
    // second.
    float thump = std::sin(kTwoPi * (90.0f - 20.0f * t) * t) * std::exp(-t / 0.12f);
    float metal = 0.0f;
    for (size_t p = 0; p < partials.size(); ++p) metal += 0.15f * std::sin(kTwoPi * partials[p] * t) * std::exp(-t / decays[p]);
    out[static_cast<size_t>(i)] = std::tanh(1.3f * (smash + thump + metal + 2.0f * tick(debris[static_cast<size_t>(i)])));
  }
  Normalise(out, 0.9f);
  return out;
}

std::vector<float> Coin() {
  // Two quick notes, B5 then E6, the second ringing out, with a sparkle an octave above.
  const int n = Samples(0.45f);
  const float b5 = MidiToHz(83), e6 = MidiToHz(88);
  Biquad soften = Biquad::LowPass(6000.0f, 0.7f);
  std::vector<float> out(static_cast<size_t>(n));
  // One phase runs through both notes, so the change of pitch at 70 ms makes no jump in the wave.
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    bool second = t >= 0.07f;
    float hz = second ? e6 : b5;
    float p = static_cast<float>(phase);
    // The first note holds full level; the second falls to 37 percent by 0.19 s.
    float envelope = second ? std::exp(-(t - 0.07f) / 0.12f) : 1.0f;
    // The sparkle is scaled by the envelope here and again with the whole sum, so it fades faster
    // than the note: 14 percent when the note is at 37.
    float v = Square(p, hz / static_cast<float>(kRate)) * 0.6f + std::sin(2.0f * kTwoPi * p) * 0.3f * envelope;
    // A 2 ms ramp from zero, without which the square wave would start with a click.
    float attack = std::min(1.0f, t / 0.002f);
    out[static_cast<size_t>(i)] = soften(v) * envelope * attack;
    phase += hz / static_cast<float>(kRate);
    phase -= std::floor(phase);
  }
  Normalise(out, 0.6f);
  return out;
}

// A plucked note: triangle and a little square, fading from a short attack.
std::vector<float> Pluck(float hz, float seconds, float decay) {
  const int n = Samples(seconds);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    float cycles = hz * t;
    float phase = cycles - std::floor(cycles);
    // Rises over 4 ms and then decays with the given time constant. The result is not normalised,
    // so callers set the level when they mix it in.
    float envelope = std::min(1.0f, t / 0.004f) * std::exp(-t / decay);
    out[static_cast<size_t>(i)] = envelope * (0.7f * Triangle(phase) + 0.3f * Square(phase, hz / static_cast<float>(kRate)));
  }
  return out;
}

std::vector<float> WinJingle() {
  const int n = Samples(2.4f);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  constexpr std::array<int, 4> climb = {72, 76, 79, 84};  // C5 E5 G5 C6
  // Notes start every 0.14 s but last 0.5 s, so they overlap. The last ends at 0.92 s, well inside
  // the buffer, and none wraps round.
  for (size_t k = 0; k < climb.size(); ++k) {
    std::vector<float> note = Pluck(MidiToHz(climb[k]), 0.5f, 0.18f);
    AddWrapped(out, Samples(0.14f * static_cast<float>(k)), note, 0.5f);
  }
  // The held chord with a little vibrato, swelling and then released.
  const int chordStart = Samples(0.6f);
  for (int i = chordStart; i < n; ++i) {
    float t = Seconds(i - chordStart);
    float vibrato = 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t);
    // Rises in 20 ms, sinks towards 0.6, and from 1.2 s fades in a straight line to zero at 1.8 s.
    // As the chord starts at 0.6 s, that is exactly the end of the 2.4 s buffer.
    float envelope = std::min(1.0f, t / 0.02f) * (0.6f + 0.4f * std::exp(-t / 0.3f)) *
                     (t > 1.2f ? std::max(0.0f, 1.0f - (t - 1.2f) / 0.6f) : 1.0f);
    float v = 0.0f;
    for (int note : climb) {
      float cycles = MidiToHz(note) * vibrato * t;
      v += Triangle(cycles - std::floor(cycles));
    }
    out[static_cast<size_t>(i)] += 0.18f * envelope * v;
  }
  // Two early reflections give it a room.
  std::vector<float> dry = out;
  // Reads from the dry copy; reading from out would echo the echoes as well.
  for (int i = 0; i < n; ++i) {
    float wet = 0.0f;
    // The test keeps the index from going below zero before the first reflection is due.
    if (i >= Samples(0.11f)) wet += 0.3f * dry[static_cast<size_t>(i - Samples(0.11f))];
    if (i >= Samples(0.23f)) wet += 0.15f * dry[static_cast<size_t>(i - Samples(0.23f))];
    out[static_cast<size_t>(i)] += wet;
  }
  Normalise(out, 0.8f);
  return out;
}

std::vector<float> Click() {
  // The tone's 8 ms decay brings it to about 0.2 percent by the end, so the cut at 50 ms is not
  // heard.
  const int n = Samples(0.05f);
  std::vector<float> table = NoiseTable(n, 707u);
  Biquad band = Biquad::BandPass(4000.0f, 1.5f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    out[static_cast<size_t>(i)] =
        std::sin(kTwoPi * 1800.0f * t) * std::exp(-t / 0.008f) + band(table[static_cast<size_t>(i)]) * std::exp(-t / 0.004f);
  }
  Normalise(out, 0.5f);
  return out;
}

// ---- Music ----------------------------------------------------------------------------------------------

std::vector<float> Kick() {
  const int n = Samples(0.3f);
  std::vector<float> out(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    // The pitch drops from 150 Hz towards 50 Hz and passes about 87 Hz after 30 ms.
    float hz = 50.0f + 100.0f * std::exp(-t / 0.03f);
    out[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(phase)) * std::exp(-t / 0.18f);
    // Left unwrapped, as the whole drum runs through only about 18 cycles and the float conversion
    // stays precise.
    phase += hz / static_cast<float>(kRate);
  }
  return out;
}

std::vector<float> Snare() {
  const int n = Samples(0.25f);
  std::vector<float> table = NoiseTable(n, 808u);
  Biquad band = Biquad::BandPass(1800.0f, 0.7f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    // Band-passed noise gives the rattle and outlasts the 190 Hz body, whose decay is half as
    // long.
    out[static_cast<size_t>(i)] = 1.6f * band(table[static_cast<size_t>(i)]) * std::exp(-t / 0.12f) +
                                  0.5f * std::sin(kTwoPi * 190.0f * t) * std::exp(-t / 0.06f);
  }
  return out;
}

std::vector<float> HiHat() {
  const int n = Samples(0.08f);
  std::vector<float> table = NoiseTable(n, 909u);
  Biquad high = Biquad::HighPass(7000.0f, 0.7f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = high(table[static_cast<size_t>(i)]) * std::exp(-Seconds(i) / 0.03f);
  return out;
}

std::vector<float> BassNote(float hz, float seconds) {
  const int n = Samples(seconds);
  Biquad low = Biquad::LowPass(500.0f, 1.1f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = Seconds(i);
    float cycles = hz * t;
    float envelope = std::min(1.0f, t / 0.005f) * std::exp(-t / 0.2f);
    // The envelope is applied after the filter, so the note starts from zero whatever the filter
    // puts out.
    out[static_cast<size_t>(i)] = low(Saw(cycles - std::floor(cycles), hz / static_cast<float>(kRate))) * envelope;
  }
  return out;
}

std::vector<float> Music() {
  // Four bars at 120 beats a minute (8 s): A minor, F, C, G. Kick, snare and hats, an eighth-note bass
  // and a sixteenth-note arpeggio. Notes that ring past the end wrap round to the start of the loop.
  constexpr float beat = 0.5f;
  // 16 beats of 0.5 s.
  const int n = Samples(16.0f * beat);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  // MIDI notes of each bar's chord, root first; the bass relies on that order.
  constexpr std::array<std::array<int, 3>, 4> chords = {{{45, 48, 52}, {41, 45, 48}, {48, 52, 55}, {43, 47, 50}}};
  std::vector<float> kick = Kick(), snare = Snare(), hat = HiHat();
  for (int bar = 0; bar < 4; ++bar) {
    float barStart = 4.0f * beat * static_cast<float>(bar);
    // Places are in beats from the start of the bar: beat 1.5 of the second bar falls at 2 + 0.75
    // = 2.75 s.
    for (float at : {0.0f, 1.5f, 2.0f}) AddWrapped(out, Samples(barStart + at * beat), kick, 0.8f);
    for (float at : {1.0f, 3.0f}) AddWrapped(out, Samples(barStart + at * beat), snare, 0.4f);
    for (int eighth = 0; eighth < 8; ++eighth)
      AddWrapped(out, Samples(barStart + 0.5f * beat * static_cast<float>(eighth)), hat, eighth % 2 ? 0.16f : 0.1f);
    const auto& chord = chords[static_cast<size_t>(bar)];
    // Semitones from the root. In the first bar, -12 gives note 33 at 55 Hz and 0 gives note 45 at
    // 110 Hz.
    constexpr std::array<int, 8> bassPattern = {-12, -12, 0, -12, -12, 0, -12, 0};
    for (int eighth = 0; eighth < 8; ++eighth) {
      // At 0.4 s the note outlasts its 0.25 s step. The last one starts at 7.75 s, so its final
      // 0.15 s lands at the start of the loop.
      std::vector<float> note = BassNote(MidiToHz(chord[0] + bassPattern[static_cast<size_t>(eighth)]), 0.4f);
      AddWrapped(out, Samples(barStart + 0.5f * beat * static_cast<float>(eighth)), note, 0.35f);
    }
    constexpr std::array<int, 4> arpeggio = {0, 1, 2, 1};
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
      // Two octaves above the chord, and three in the second half of the bar. Sixteenth 9 of the
      // first bar takes arpeggio step 1, so 48 + 24 + 12 = 84.
      int tone = chord[static_cast<size_t>(arpeggio[static_cast<size_t>(sixteenth % 4)])] + 24 + (sixteenth >= 8 ? 12 : 0);
      std::vector<float> note = Pluck(MidiToHz(tone), 0.3f, 0.1f);
      AddWrapped(out, Samples(barStart + 0.25f * beat * static_cast<float>(sixteenth)), note, 0.12f);
    }
  }
  // Levels are set once on the finished mix, since the drums and notes come unnormalised and
  // overlap.
  Normalise(out, 0.7f);
  return out;
}

}  // namespace

const std::vector<SoundRecipe>& Recipes() {
  // Built on the first call and kept for the whole run, so pointers from FindRecipe stay valid. It
  // holds function pointers, so listing a sound does not synthesise it; the flag is true for those
  // whose end joins their start.
  static const std::vector<SoundRecipe> recipes = {
      {"engine_idle", true, &EngineIdle},   {"engine_low", true, &EngineLow},   {"engine_high", true, &EngineHigh},
      {"nitro", true, &NitroHiss},          {"gear_change", false, &GearChange}, {"crash", false, &Crash},
      {"coin", false, &Coin},               {"win", false, &WinJingle},          {"music", true, &Music},
      {"siren_wail", true, &SirenWail},     {"siren_yelp", true, &SirenYelp},    {"skid", true, &Skid},
      {"rolling", true, &Rolling},          {"rolling_dirt", true, &RollingDirt}, {"click", false, &Click},
  };
  return recipes;
}

const SoundRecipe* FindRecipe(std::string_view name) {
  // An exact match by linear search; an unknown name gives nullptr, which the caller must expect.
  for (const auto& r : Recipes())
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace engine::synth
