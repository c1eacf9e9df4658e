// SplitMix64 steps: tiny state, good spread, and the same sequence on every compiler and library (the
// standard distributions are not specified bit for bit, so they would break repeatable runs).
#include "platform/random.h"

namespace engine {

Random& Random::current() { return Engine::current().Require<Random>(); }

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  state_ = seed;
}

std::uint32_t Random::NextUInt() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely: draws in the last partial block of 2^32 are thrown away.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t draw = 0;
  do {
    draw = NextUInt();
  } while (draw >= limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(draw % span));
}

float Random::value() { return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1u); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
