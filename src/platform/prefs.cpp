// The in-memory preference store and the static accessors over the current Engine's store.
#include "platform/prefs.h"

#include "platform/engine.h"

namespace engine {

// The stored type must match exactly, as get_if gives null for another alternative: a key set as
// the float 2.0 reads here as the fallback, not as 2.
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

// Other is not returned here, because the variant holds just the three readable types; what is
// neither int nor float must be a text.
PrefKind MemoryPrefStore::KindOf(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return PrefKind::Absent;
  if (std::holds_alternative<std::int32_t>(it->second)) return PrefKind::Int;
  if (std::holds_alternative<float>(it->second)) return PrefKind::Float;
  return PrefKind::Text;
}

bool MemoryPrefStore::CopyEntry(const std::string& from, const std::string& to) {
  auto it = values_.find(from);
  if (it == values_.end()) return false;
  // Copying the whole variant keeps the type along with the value, and having its own copy makes
  // from == to harmless.
  PrefValue copy = it->second;
  return Set(to, std::move(copy));
}

// Looked up on each call rather than kept, so the accessors follow whichever Engine is current.
static PrefStore& store() { return Engine::current().prefs(); }

bool Prefs::HasKey(const std::string& key) { return store().HasKey(key); }
// The fallback is handed on explicitly, so the default arguments declared in Prefs are the ones
// that apply to these calls.
std::int32_t Prefs::GetInt(const std::string& key, std::int32_t fallback) { return store().GetInt(key, fallback); }
float Prefs::GetFloat(const std::string& key, float fallback) { return store().GetFloat(key, fallback); }
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  return store().GetString(key, fallback);
}
PrefKind Prefs::KindOf(const std::string& key) { return store().KindOf(key); }
// The store's result is passed through, so a caller can notice a failed write.
bool Prefs::SetInt(const std::string& key, std::int32_t value) { return store().SetInt(key, value); }
bool Prefs::SetFloat(const std::string& key, float value) { return store().SetFloat(key, value); }
bool Prefs::SetString(const std::string& key, const std::string& value) { return store().SetString(key, value); }
bool Prefs::CopyEntry(const std::string& from, const std::string& to) { return store().CopyEntry(from, to); }
void Prefs::DeleteKey(const std::string& key) { store().DeleteKey(key); }

}  // namespace engine
