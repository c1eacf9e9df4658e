// The game's sounds, made from oscillators, noise and filters at start, so the game ships no sound files.
// Looping sounds are exactly periodic over their length, so they loop without a click.
#pragma once

#include <string_view>
#include <vector>

namespace engine::synth {

constexpr int kRate = 44100;

struct SoundRecipe {
  const char* name;
  bool loops;
  std::vector<float> (*make)();
};

// Every sound the game uses: engine layers, nitro, gear change, crash, coin, win jingle, music, sirens,
// tyre skid, rolling noise and the button click.
const std::vector<SoundRecipe>& Recipes();
const SoundRecipe* FindRecipe(std::string_view name);

}  // namespace engine::synth
