// The clips: the game's synthesised sounds, made once per process when first asked for (the same for every
// Engine), and the current Engine's clips made by code.
#include <map>
#include <memory>

#include "platform/audio.h"
#include "platform/openal/sound_synth.h"

namespace engine {
namespace {

// Finds sound clips by name in two stores: the current Engine's library of clips made by code,
// then this process-wide map of synthesised sounds. GameSound makes a clip from its recipe at the
// first request and keeps it here. Create adds to the Engine's library after checking the name
// against both, and the Codec turns names in data into pointers through the same search. The
// stores own the clips; callers hold plain pointers.
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& GameSounds() {
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  return clips;
}

const AudioClip* GameSound(std::string_view name) {
  auto& clips = GameSounds();
  if (auto it = clips.find(name); it != clips.end()) return it->second.get();
  const synth::SoundRecipe* recipe = synth::FindRecipe(name);
  if (!recipe) return nullptr;
  auto clip = std::make_unique<AudioClip>(recipe->name, recipe->make(), synth::kRate);
  // The map holds the clip through a unique_ptr, so the returned pointer stays valid as more
  // sounds are added.
  return clips.emplace(recipe->name, std::move(clip)).first->second.get();
}

}  // namespace

const AudioClip* AudioClipLibrary::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}

const AudioClip* AudioClipLibrary::Add(std::unique_ptr<AudioClip> clip) {
  std::string name = clip->name();
  // emplace does not replace: for a name already held, the older clip stays and is the one
  // returned. Create checks the name beforehand.
  return clips_.emplace(std::move(name), std::move(clip)).first->second.get();
}

const AudioClip* AudioClip::Find(std::string_view name) {
  // Without an Engine the synthesised sounds can still be found.
  if (Engine::exists())
    if (const AudioClip* made = Engine::current().clips().Find(name)) return made;
  return GameSound(name);
}

const AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int frequency) {
  if (samples.empty() || frequency <= 0 || name.empty()) {
    Log("audio: clip '" + name + "' has no samples or no rate; not made");
    return nullptr;
  }
  if (!Engine::exists()) {
    Log("audio: clip '" + name + "' made with no Engine running; not made");
    return nullptr;
  }
  AudioClipLibrary& library = Engine::current().clips();
  // Asks for the recipe instead of calling GameSound, so checking a name does not synthesise its
  // sound.
  if (library.Find(name) || synth::FindRecipe(name)) {
    Log("audio: a clip named '" + name + "' exists already; not made again");
    return nullptr;
  }
  return library.Add(std::make_unique<AudioClip>(std::move(name), std::move(samples), frequency));
}

void AudioClip::SynthesiseAll() {
  // The returned pointers are dropped; the call is made to fill the map, so that later searches
  // find the clips ready.
  for (const auto& recipe : synth::Recipes()) GameSound(recipe.name);
}

const std::vector<std::string>& AudioClip::GameSoundNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& recipe : synth::Recipes()) out.emplace_back(recipe.name);
    return out;
  }();
  return names;
}

void Codec<const AudioClip*>::Read(const Json& j, const AudioClip*& v, ReadContext&) {
  // Cleared first, so null in the data means no sound, and a throw below does not leave the
  // previous pointer in place.
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) throw DataError("expected the name of a sound");
  v = AudioClip::Find(j.get<std::string>());
  if (!v) throw DataError("no sound named '" + j.get<std::string>() + "'");
}

}  // namespace engine
