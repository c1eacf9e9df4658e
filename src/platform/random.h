// The game's source of random numbers: one seedable generator per Engine, so a run started with the same
// seed makes the same choices (headless runs start from a fixed seed; the program takes --seed). Main
// thread only.
#pragma once

#include <cstdint>

#include "platform/engine.h"

namespace engine {

class Random final : public Subsystem {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x5eed5eedULL;

  explicit Random(std::uint64_t seed = kDefaultSeed) { Seed(seed); }

  // The current Engine's generator; MissingSubsystem when the program installed none.
  static Random& current();

  void Seed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  std::uint32_t NextUInt();
  // A whole number in minInclusive..maxExclusive-1, every value equally likely; minInclusive when the range
  // is empty.
  int Range(int minInclusive, int maxExclusive);
  // A number in minInclusive..maxInclusive.
  float Range(float minInclusive, float maxInclusive);
  // A number in 0..1.
  float value();

 private:
  std::uint64_t seed_ = 0;
  std::uint64_t state_ = 0;
};

}  // namespace engine
