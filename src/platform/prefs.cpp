// The in-memory preference store and the static accessors over the current Engine's store.
#include "platform/prefs.h"

#include "platform/engine.h"

namespace engine {

std::int32_t MemoryPrefStore::GetInt(const std::string& key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float MemoryPrefStore::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string MemoryPrefStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

static PrefStore& store() { return Engine::current().prefs(); }

bool Prefs::HasKey(const std::string& key) { return store().HasKey(key); }
std::int32_t Prefs::GetInt(const std::string& key, std::int32_t fallback) { return store().GetInt(key, fallback); }
float Prefs::GetFloat(const std::string& key, float fallback) { return store().GetFloat(key, fallback); }
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  return store().GetString(key, fallback);
}
void Prefs::SetInt(const std::string& key, std::int32_t value) { store().SetInt(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { store().SetFloat(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { store().SetString(key, value); }
void Prefs::DeleteKey(const std::string& key) { store().DeleteKey(key); }

}  // namespace engine
