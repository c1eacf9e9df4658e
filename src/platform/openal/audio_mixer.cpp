// The mixer's groups and the decibel parameters that set their levels.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace engine {

// Builds a tree of mixer groups from JSON and turns their decibel levels into linear gain. Load
// links each group to a parent listed earlier and puts the finished list in place at the end.
// SetFloat, GetFloat and ClearFloat reach a group by its exposed parameter name and work on
// volumeDb_. Gain is worked out afresh on each call, so a changed level counts from the next call
// on.
float AudioMixer::DbToGain(float db) {
  if (db <= kSilentDb) return 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

float AudioMixerGroup::gain() const {
  float g = 1.0f;
  // Levels multiply up to the master: a group at -20 dB under a parent at -20 dB gives 0.1 * 0.1 =
  // 0.01. One silent ancestor makes the result 0.
  for (const AudioMixerGroup* group = this; group; group = group->parent_) g *= AudioMixer::DbToGain(group->volumeDb_);
  return g;
}

void AudioMixer::Load(const Json& description) {
  if (!description.is_object()) throw DataError("expected an object with \"name\" and \"groups\"");
  // Built aside, so a DataError part way leaves the mixer's present groups as they were.
  std::vector<std::unique_ptr<AudioMixerGroup>> groups;
  auto find = [&groups](const std::string& name) -> AudioMixerGroup* {
    for (auto& g : groups)
      if (g->name_ == name) return g.get();
    return nullptr;
  };
  // A missing "groups" becomes a null value, which the array test below refuses.
  const Json& list = description.value("groups", Json());
  if (!list.is_array() || list.empty()) throw DataError("\"groups\": expected a non-empty array");
  for (const Json& entry : list) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
      throw DataError("\"groups\": every group needs a \"name\"");
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = entry["name"].get<std::string>();
    if (find(group->name_)) throw DataError("group '" + group->name_ + "' is listed twice");
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name") continue;
      if (key == "volume" && it->is_number()) {
        group->defaultDb_ = std::clamp(it->get<float>(), kSilentDb, kMaxDb);
      } else if (key == "exposed" && it->is_string()) {
        group->exposedAs_ = it->get<std::string>();
      } else if (key == "parent" && it->is_string()) {
        // Sees only groups already finished, not this one, so no group can be its own ancestor and
        // the loop in gain() ends.
        group->parent_ = find(it->get<std::string>());
        if (!group->parent_) throw DataError("group '" + group->name_ + "': parent '" + it->get<std::string>() +
                                             "' must be listed before it");
      } else {
        throw DataError("group '" + group->name_ + "': field '" + key + "' is unknown or of the wrong type");
      }
    }
    // The two sides are equal in both bad cases: a first group with a parent (true, true) and a
    // later group without one (false, false).
    if (groups.empty() == (group->parent_ != nullptr))
      throw DataError("group '" + group->name_ + "': the first group is the master and only it has no parent");
    group->volumeDb_ = group->defaultDb_;
    // Only the owning pointer moves, so the plain parent_ pointers stay valid as the vector grows
    // and when it is moved into groups_.
    groups.push_back(std::move(group));
  }
  name_ = description.value("name", std::string("Main"));
  // Frees the previous groups, so pointers from FindGroup must not be kept across a Load.
  groups_ = std::move(groups);
}

void AudioMixer::LoadDefault() {
  Load(Json::parse(R"({"name": "Main", "groups": [
      {"name": "Master", "volume": 0, "exposed": "MusicMaster"},
      {"name": "SFX", "parent": "Master", "volume": 0, "exposed": "SFXMixer"},
      {"name": "BG", "parent": "Master", "volume": 0, "exposed": "BGMixer"}]})"));
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
  for (auto& g : groups_)
    if (g->name_ == name) return g.get();
  return nullptr;
}

AudioMixerGroup* AudioMixer::Exposed(std::string_view parameter) const {
  // Groups that expose nothing have an empty exposedAs_, and an empty parameter would match the
  // first of them.
  if (parameter.empty()) return nullptr;
  for (const auto& g : groups_)
    if (g->exposedAs_ == parameter) return g.get();
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  AudioMixerGroup* group = Exposed(parameter);
  // NaN is refused here because clamp would let it through, its comparisons being false, and it
  // would spread into every gain below the group.
  if (!group || std::isnan(db)) return false;
  group->volumeDb_ = std::clamp(db, kSilentDb, kMaxDb);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
  const AudioMixerGroup* group = Exposed(parameter);
  if (!group) return false;
  db = group->volumeDb_;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  AudioMixerGroup* group = Exposed(parameter);
  if (!group) return false;
  group->volumeDb_ = group->defaultDb_;
  return true;
}

}  // namespace engine
