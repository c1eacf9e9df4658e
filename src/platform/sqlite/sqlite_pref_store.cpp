// The preference store on SQLite: one table, one row per key, the value in the column type SQLite keeps
// with it (INTEGER, REAL or TEXT). Each Set is its own committed statement, so it is on disk when it returns.
#include "platform/sqlite/sqlite_pref_store.h"

#include <cstdint>
#include <limits>
#include <set>

#include "platform/engine.h"

namespace engine {
namespace {

// Keeps preferences as rows whose SQLite column type tells integers, floats and text apart. Reads
// by key go through Lookup, which runs a callback while the row is current; the setters and
// CopyEntry go through Write, which binds the key, lets a callback bind the rest and tracks
// failures in unsaved_. The four member statements are prepared once and reused, so they are reset
// around each use. An integer outside 32 bits is never returned as a value.
bool FitsInt32(sqlite3_int64 n) {
  return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
}

// Taking the length from SQLite keeps text with zero bytes inside whole. The byte count is asked
// for after the text, since fetching the text may convert the value.
std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

class SqlitePrefStore final : public PrefStore {
 public:
  explicit SqlitePrefStore(sqlite3* db) : db_(db) {
    select_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
    upsert_ = Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    // Copying inside SQL keeps the stored type and the full value, even an integer too wide for
    // GetInt.
    copy_ = Prepare(
        "INSERT INTO prefs(key, value) SELECT ?2, value FROM prefs WHERE key = ?1 "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  }
  // Statements go before the connection, which sqlite3_close would otherwise refuse to close.
  ~SqlitePrefStore() override {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(copy_);
    sqlite3_finalize(delete_);
    sqlite3_close(db_);
  }

  bool HasKey(const std::string& key) const override {
    // A row of any type counts, so a key can exist and still read as the fallback in every getter.
    bool found = Lookup(key, [](sqlite3_stmt*) {});
    return found;
  }

  PrefKind KindOf(const std::string& key) const override {
    PrefKind kind = PrefKind::Absent;
    Lookup(key, [&](sqlite3_stmt* s) {
      switch (sqlite3_column_type(s, 0)) {
        // 2147483647 is reported as Int, 2147483648 as Other.
        case SQLITE_INTEGER: kind = FitsInt32(sqlite3_column_int64(s, 0)) ? PrefKind::Int : PrefKind::Other; break;
        case SQLITE_FLOAT: kind = PrefKind::Float; break;
        case SQLITE_TEXT: kind = PrefKind::Text; break;
        default: kind = PrefKind::Other;
      }
    });
    return kind;
  }

  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override {
    std::int32_t out = fallback;
    Lookup(key, [&](sqlite3_stmt* s) {
      // SQLite would convert a float or text to a number on request; checking the type first makes
      // a mismatch return the fallback instead.
      if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
      sqlite3_int64 n = sqlite3_column_int64(s, 0);
      if (FitsInt32(n)) {
        out = static_cast<std::int32_t>(n);
      } else {
        Log("prefs: \"" + key + "\" holds " + std::to_string(n) + ", outside a 32-bit number; read as the default");
      }
    });
    return out;
  }

  float GetFloat(const std::string& key, float fallback) const override {
    float out = fallback;
    Lookup(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_FLOAT) out = static_cast<float>(sqlite3_column_double(s, 0));
    });
    return out;
  }

  std::string GetString(const std::string& key, const std::string& fallback) const override {
    std::string out = fallback;
    Lookup(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_TEXT) out = ColumnText(s, 0);
    });
    return out;
  }

  bool SetInt(const std::string& key, std::int32_t value) override {
    return Write(upsert_, key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
  }
  bool SetFloat(const std::string& key, float value) override {
    // The value column declares no type, so 2.0f stays REAL and is read by GetFloat, not GetInt.
    // Widening to double is exact, so the cast back gives the same float.
    return Write(upsert_, key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, static_cast<double>(value)); });
  }
  bool SetString(const std::string& key, const std::string& value) override {
    return Write(upsert_, key, [&value](sqlite3_stmt* s) {
      sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
  }

  bool CopyEntry(const std::string& from, const std::string& to) override {
    // With no source row the INSERT would add nothing and still succeed, and Write would report a
    // copy that never happened.
    if (!HasKey(from)) return false;
    // The key bound first is the target, as Write binds it; the source goes in the second place.
    return Write(copy_, to, [&from](sqlite3_stmt* s) {
      sqlite3_bind_text(s, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
    }, &from);
  }

  void DeleteKey(const std::string& key) override {
    sqlite3_reset(delete_);
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting a key that is not there also ends in SQLITE_DONE, so it logs nothing.
    if (sqlite3_step(delete_) != SQLITE_DONE) Log(std::string("prefs: delete failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(delete_);
  }

  std::map<std::string, PrefValue> Entries() const override {
    std::map<std::string, PrefValue> out;
    sqlite3_stmt* all = Prepare("SELECT key, value FROM prefs ORDER BY key");
    while (all && sqlite3_step(all) == SQLITE_ROW) {
      std::string key = ColumnText(all, 0);
      switch (sqlite3_column_type(all, 1)) {
        case SQLITE_INTEGER:
          if (FitsInt32(sqlite3_column_int64(all, 1)))
            out[key] = static_cast<std::int32_t>(sqlite3_column_int64(all, 1));
          break;
        case SQLITE_FLOAT: out[key] = static_cast<float>(sqlite3_column_double(all, 1)); break;
        case SQLITE_TEXT: out[key] = ColumnText(all, 1); break;
        // Blobs and NULLs are left out, like the wide integers above, so HasKey can be true for a
        // key missing here.
        default: break;
      }
    }
    sqlite3_finalize(all);
    return out;
  }

  // Lists the keys whose latest write failed, sorted and without duplicates because they come from
  // a set.
  std::vector<std::string> UnsavedKeys() const override { return {unsaved_.begin(), unsaved_.end()}; }

 private:
  // Returns null on failure. SQLite answers calls on a null statement with an error code, so
  // Lookup then finds nothing and Write returns false.
  sqlite3_stmt* Prepare(const char* sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
      Log(std::string("prefs: cannot prepare a statement: ") + sqlite3_errmsg(db_));
    return stmt;
  }

  template <class F>
  bool Lookup(const std::string& key, F&& read) const {
    sqlite3_reset(select_);
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(select_) == SQLITE_ROW;
    // The callback has to run before the reset below, which ends the row's validity.
    if (found) read(select_);
    // Resetting right away also ends the read, so an idle SELECT does not hold a lock on the
    // database.
    sqlite3_reset(select_);
    return found;
  }

  // The target key goes in the statement's second parameter for a copy, its first for a plain write.
  template <class F>
  bool Write(sqlite3_stmt* statement, const std::string& key, F&& bindOthers, const std::string* copyFrom = nullptr) {
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, copyFrom ? 2 : 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bindOthers(statement);
    // A lock held by another process is waited for (the busy timeout) before the write gives up.
    int rc = sqlite3_step(statement);
    // The result is already in rc, and the message below is built from it, so the statement can be
    // released first.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
      Log("prefs: \"" + key + "\" could not be saved: " + sqlite3_errstr(rc));
      unsaved_.insert(key);
      return false;
    }
    // A later successful write of the same key clears its earlier failure.
    unsaved_.erase(key);
    return true;
  }

  sqlite3* db_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* copy_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::set<std::string> unsaved_;
};

}  // namespace

std::unique_ptr<PrefStore> MakeSqlitePrefStore(sqlite3* db) { return std::make_unique<SqlitePrefStore>(db); }

}  // namespace engine
