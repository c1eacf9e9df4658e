// The player's key-value preference store (32-bit ints, floats and texts) and the compact JSON form of the
// stored records. Every Set is durable when it returns. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using PrefValue = std::variant<std::int32_t, float, std::string>;

// What a key holds. Other: a value none of the three types can read (a blob, a null, a whole number
// outside 32 bits), which a reader must keep rather than take for absent.
enum class PrefKind { Absent, Int, Float, Text, Other };

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual PrefKind KindOf(const std::string& key) const = 0;
  // A value stored under another type reads as the default; a whole number outside 32 bits is refused the same
  // way rather than read as its low bits.
  virtual std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const = 0;
  virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  // Each Set is true once the value is durable; false (and logged) when it could not be written.
  virtual bool SetInt(const std::string& key, std::int32_t value) = 0;
  virtual bool SetFloat(const std::string& key, float value) = 0;
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  // Stores under `to` the value of `from` exactly as it is kept, whatever its type; false when from is absent or
  // the write failed.
  virtual bool CopyEntry(const std::string& from, const std::string& to) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  // Values the three types can read (blobs, nulls and whole numbers outside 32 bits are left out).
  virtual std::map<std::string, PrefValue> Entries() const = 0;
  // Keys whose last write failed: what the player would lose if the program ended now.
  virtual std::vector<std::string> UnsavedKeys() const { return {}; }
};

// For tests and throw-away runs.
class MemoryPrefStore final : public PrefStore {
 public:
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  PrefKind KindOf(const std::string& key) const override;
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override;
  float GetFloat(const std::string& key, float fallback) const override;
  std::string GetString(const std::string& key, const std::string& fallback) const override;
  bool SetInt(const std::string& key, std::int32_t value) override { return Set(key, value); }
  bool SetFloat(const std::string& key, float value) override { return Set(key, value); }
  bool SetString(const std::string& key, const std::string& value) override { return Set(key, value); }
  bool CopyEntry(const std::string& from, const std::string& to) override;
  void DeleteKey(const std::string& key) override { values_.erase(key); }
  std::map<std::string, PrefValue> Entries() const override { return values_; }

 private:
  bool Set(const std::string& key, PrefValue value) {
    values_[key] = std::move(value);
    return true;
  }
  std::map<std::string, PrefValue> values_;
};

// What opening a store found. A store that failed its check is moved aside under a dated name (keptAs) and a
// fresh one holds every entry that could still be read from it.
struct PrefStoreOpening {
  std::string keptAs;  // empty: the store was sound
  int salvaged = 0;    // entries carried over from the damaged store
};

// Opens (creating if needed) the SQLite store at path; nullptr and a log line naming the file when it cannot be
// used at all. A write that meets another process's lock waits up to lockWaitMs before it fails.
std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::string& path, PrefStoreOpening* opening = nullptr,
                                               int lockWaitMs = 2000);

// The current Engine's store, as the game's components call it.
struct Prefs {
  static bool HasKey(const std::string& key);
  static std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static PrefKind KindOf(const std::string& key);
  static bool SetInt(const std::string& key, std::int32_t value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetString(const std::string& key, const std::string& value);
  static bool CopyEntry(const std::string& from, const std::string& to);
  static void DeleteKey(const std::string& key);
};

}  // namespace engine
