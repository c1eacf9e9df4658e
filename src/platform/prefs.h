// The player's key-value preference store (32-bit ints, floats and texts) and the compact JSON form of the
// stored records. Every Set is durable when it returns. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<std::int32_t, float, std::string>;

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  // A value stored under another type reads as the default.
  virtual std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const = 0;
  virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetInt(const std::string& key, std::int32_t value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual std::map<std::string, PrefValue> Entries() const = 0;
};

// For tests and throw-away runs.
class MemoryPrefStore final : public PrefStore {
 public:
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override;
  float GetFloat(const std::string& key, float fallback) const override;
  std::string GetString(const std::string& key, const std::string& fallback) const override;
  void SetInt(const std::string& key, std::int32_t value) override { values_[key] = value; }
  void SetFloat(const std::string& key, float value) override { values_[key] = value; }
  void SetString(const std::string& key, const std::string& value) override { values_[key] = value; }
  void DeleteKey(const std::string& key) override { values_.erase(key); }
  std::map<std::string, PrefValue> Entries() const override { return values_; }

 private:
  std::map<std::string, PrefValue> values_;
};

// Opens (creating if needed) the SQLite store at path; nullptr and a log line when it cannot be opened.
std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::string& path);

// The current Engine's store, as the game's components call it.
struct Prefs {
  static bool HasKey(const std::string& key);
  static std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetInt(const std::string& key, std::int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
};

}  // namespace engine
