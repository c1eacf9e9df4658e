// A store whose writes can be made to fail, as a full disk or another process's lock would make them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/prefs.h"

namespace testing_support {

// Wraps an in-memory store and passes reads straight to it, while the writes can be refused on
// demand. Each write reports its result through Done, which keeps the set of keys whose latest
// write failed. A refused write never reaches the inner store, so reads go on returning the
// earlier value.
class FailingPrefStore final : public engine::PrefStore {
 public:
  // May be switched in the middle of a test; it affects later writes only, and deletions go
  // through regardless.
  bool failWrites = false;

  bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
  engine::PrefKind KindOf(const std::string& key) const override { return inner_.KindOf(key); }
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override {
    return inner_.GetInt(key, fallback);
  }
  float GetFloat(const std::string& key, float fallback) const override { return inner_.GetFloat(key, fallback); }
  std::string GetString(const std::string& key, const std::string& fallback) const override {
    return inner_.GetString(key, fallback);
  }
  bool SetInt(const std::string& key, std::int32_t value) override {
    return Done(key, !failWrites && inner_.SetInt(key, value));
  }
  bool SetFloat(const std::string& key, float value) override {
    return Done(key, !failWrites && inner_.SetFloat(key, value));
  }
  bool SetString(const std::string& key, const std::string& value) override {
    return Done(key, !failWrites && inner_.SetString(key, value));
  }
  bool CopyEntry(const std::string& from, const std::string& to) override {
    // The destination is the key recorded as unsaved, since the source is only read.
    return Done(to, !failWrites && inner_.CopyEntry(from, to));
  }
  void DeleteKey(const std::string& key) override { inner_.DeleteKey(key); }
  std::map<std::string, engine::PrefValue> Entries() const override { return inner_.Entries(); }
  std::vector<std::string> UnsavedKeys() const override { return {unsaved_.begin(), unsaved_.end()}; }

 private:
  // Two failed writes of one key leave a single entry, and the next successful write of that key
  // removes it.
  bool Done(const std::string& key, bool ok) {
    if (ok) {
      unsaved_.erase(key);
    } else {
      unsaved_.insert(key);
    }
    return ok;
  }
  engine::MemoryPrefStore inner_;
  std::set<std::string> unsaved_;
};

}  // namespace testing_support
