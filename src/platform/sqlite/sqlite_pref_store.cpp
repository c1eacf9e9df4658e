// The preference store on SQLite: one table, one row per key, the value in the column type SQLite keeps
// with it (INTEGER, REAL or TEXT). Each Set is its own committed statement, so it is on disk when it returns.
#include <sqlite3.h>

#include <cstring>

#include "platform/engine.h"
#include "platform/prefs.h"

namespace engine {
namespace {

class SqlitePrefStore final : public PrefStore {
 public:
  explicit SqlitePrefStore(sqlite3* db) : db_(db) {
    select_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
    upsert_ = Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  }
  ~SqlitePrefStore() override {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_close(db_);
  }

  bool HasKey(const std::string& key) const override {
    bool found = Lookup(key, [](sqlite3_stmt*) {});
    return found;
  }

  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override {
    std::int32_t out = fallback;
    Lookup(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) out = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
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
      if (sqlite3_column_type(s, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out.assign(text, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      }
    });
    return out;
  }

  void SetInt(const std::string& key, std::int32_t value) override {
    Write(key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
  }
  void SetFloat(const std::string& key, float value) override {
    Write(key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, static_cast<double>(value)); });
  }
  void SetString(const std::string& key, const std::string& value) override {
    Write(key, [&value](sqlite3_stmt* s) {
      sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
  }

  void DeleteKey(const std::string& key) override {
    sqlite3_reset(delete_);
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(delete_) != SQLITE_DONE) Log(std::string("prefs: delete failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(delete_);
  }

  std::map<std::string, PrefValue> Entries() const override {
    std::map<std::string, PrefValue> out;
    sqlite3_stmt* all = Prepare("SELECT key, value FROM prefs ORDER BY key");
    while (all && sqlite3_step(all) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(all, 0)));
      switch (sqlite3_column_type(all, 1)) {
        case SQLITE_INTEGER: out[key] = static_cast<std::int32_t>(sqlite3_column_int64(all, 1)); break;
        case SQLITE_FLOAT: out[key] = static_cast<float>(sqlite3_column_double(all, 1)); break;
        default:
          out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)),
                                 static_cast<size_t>(sqlite3_column_bytes(all, 1)));
      }
    }
    sqlite3_finalize(all);
    return out;
  }

 private:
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
    if (found) read(select_);
    sqlite3_reset(select_);
    return found;
  }

  template <class F>
  void Write(const std::string& key, F&& bindValue) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bindValue(upsert_);
    if (sqlite3_step(upsert_) != SQLITE_DONE) Log(std::string("prefs: write failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
  }

  sqlite3* db_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Log("prefs: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // WAL with synchronous=FULL: each committed write survives a crash or power cut.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
  char* error = nullptr;
  if (sqlite3_exec(db, setup, nullptr, nullptr, &error) != SQLITE_OK) {
    Log("prefs: cannot prepare " + path + ": " + (error ? error : "unknown error"));
    sqlite3_free(error);
    sqlite3_close(db);
    return nullptr;
  }
  return std::make_unique<SqlitePrefStore>(db);
}

}  // namespace engine
