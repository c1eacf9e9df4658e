// The --seed option: the game's random choices (which backdrop the menu shows, ...) start from this seed.
// Headless runs without it use a fixed seed, so they repeat; a windowed run without it takes the clock.
#include <charconv>
#include <chrono>
#include <iostream>

#include "app/program.h"
#include "platform/random.h"

void app::AddRandomSeed(Program& program) {
  program.options.push_back({"--seed", true, "seed of the game's random choices (a whole number)"});
  program.setupHooks.push_back([](const Options& options, engine::Engine&) {
    std::uint64_t seed = engine::Random::kDefaultSeed;
    if (auto text = options.Value("--seed")) {
      const char* end = text->data() + text->size();
      auto [ptr, ec] = std::from_chars(text->data(), end, seed);
      if (ec != std::errc() || ptr != end) {
        std::cerr << "motorbike: --seed takes a whole number; using " << engine::Random::kDefaultSeed << '\n';
        seed = engine::Random::kDefaultSeed;
      }
    } else if (!options.headless) {
      seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    engine::Random::current().Seed(seed);
  });
}
