// Opening the player's store: a store that fails its check is never written into. It is kept beside the new
// one under a dated name, and every entry that can still be read is carried over into a fresh store.
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/sqlite/sqlite_pref_store.h"

namespace engine {
namespace {

constexpr const char* kPrefsSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";

enum class Health { Sound, Damaged, Unusable };

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

bool Open(const std::string& path, int flags, int lockWaitMs, Connection& out, std::string& why) {
  if (sqlite3_open_v2(path.c_str(), &out.db, flags, nullptr) != SQLITE_OK) {
    why = out.db ? sqlite3_errmsg(out.db) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(out.db, lockWaitMs);
  return true;
}

// Corruption, a file that is not a database, or a table that is not ours all count as damage; a lock or an
// I/O error says nothing about the file, so it only stops the opening.
Health Check(sqlite3* db, std::string& why) {
  auto classify = [&](int rc) {
    why = sqlite3_errstr(rc);
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? Health::Damaged : Health::Unusable;
  };
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return classify(rc);
  rc = sqlite3_step(check);
  std::string first = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return classify(rc);
  if (first != "ok") {
    why = "integrity check: " + first;
    return Health::Damaged;
  }
  // A new file has no tables; an existing store has ours with exactly its two columns, key first.
  sqlite3_stmt* columns = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &columns, nullptr);
  if (rc != SQLITE_OK) return classify(rc);
  std::string shape;
  while ((rc = sqlite3_step(columns)) == SQLITE_ROW)
    shape += std::string(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0))) + ":" +
             std::to_string(sqlite3_column_int(columns, 1)) + " ";
  sqlite3_finalize(columns);
  if (rc != SQLITE_DONE) return classify(rc);
  if (shape == "key:1 value:0 ") return Health::Sound;
  if (!shape.empty()) {
    why = "the prefs table is not the game's (" + shape + ")";
    return Health::Damaged;
  }
  sqlite3_stmt* tables = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &tables, nullptr);
  if (rc != SQLITE_OK) return classify(rc);
  rc = sqlite3_step(tables);
  int count = rc == SQLITE_ROW ? sqlite3_column_int(tables, 0) : -1;
  sqlite3_finalize(tables);
  if (rc != SQLITE_ROW) return classify(rc);
  if (count == 0) return Health::Sound;
  why = "the file holds other tables but not the game's";
  return Health::Damaged;
}

bool Prepare(sqlite3* db, std::string& why) {
  char* error = nullptr;
  // WAL with synchronous=FULL: each committed write survives a crash or power cut.
  std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") + kPrefsSchema;
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  why = error ? error : "unknown error";
  sqlite3_free(error);
  return false;
}

// The first free name of the form path.damaged-YYYYMMDD-HHMMSS[.n].
std::string DatedName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  for (int n = 2; std::filesystem::exists(name); ++n) name = base + "." + std::to_string(n);
  return name;
}

// Moves the store and its journal files aside together: the write-ahead log holds committed entries too.
bool MoveAside(const std::string& path, const std::string& kept, std::string& why) {
  std::error_code ec;
  std::filesystem::rename(path, kept, ec);
  if (ec) {
    why = "cannot move it aside: " + ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (std::filesystem::exists(path + suffix)) std::filesystem::rename(path + suffix, kept + suffix, ec);
  }
  return true;
}

// Copies every row the damaged store still yields. A scan stops at the first damaged page, so the rows past it
// are sought from the other end as well.
int Salvage(const std::string& kept, sqlite3* fresh) {
  Connection old;
  std::string why;
  if (!Open(kept, SQLITE_OPEN_READONLY, 0, old, why)) return 0;
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(fresh, "INSERT OR IGNORE INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert, nullptr) !=
      SQLITE_OK)
    return 0;
  int copied = 0;
  sqlite3_exec(fresh, "BEGIN", nullptr, nullptr, nullptr);
  for (const char* order : {"ASC", "DESC"}) {
    std::string sql = std::string("SELECT key, value FROM prefs WHERE typeof(key) = 'text' ORDER BY key ") + order;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(old.db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) break;
    while (sqlite3_step(rows) == SQLITE_ROW) {
      sqlite3_reset(insert);
      sqlite3_bind_value(insert, 1, sqlite3_column_value(rows, 0));
      sqlite3_bind_value(insert, 2, sqlite3_column_value(rows, 1));
      if (sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(fresh) > 0) ++copied;
    }
    sqlite3_finalize(rows);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(fresh, "COMMIT", nullptr, nullptr, nullptr);
  return copied;
}

std::unique_ptr<PrefStore> Refuse(const std::string& path, const std::string& why) {
  Log("prefs: cannot use " + path + ": " + why);
  return nullptr;
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::string& path, PrefStoreOpening* opening, int lockWaitMs) {
  if (opening) *opening = {};
  std::string why;
  Connection db;
  if (!Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, lockWaitMs, db, why)) return Refuse(path, why);
  Health health = Check(db.db, why);
  if (health == Health::Unusable) return Refuse(path, why);
  if (health == Health::Damaged) {
    sqlite3_close(db.release());
    std::string kept = DatedName(path);
    std::string moveWhy;
    if (!MoveAside(path, kept, moveWhy)) return Refuse(path, why + "; " + moveWhy);
    if (!Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, lockWaitMs, db, moveWhy) || !Prepare(db.db, moveWhy))
      return Refuse(path, moveWhy);
    int salvaged = Salvage(kept, db.db);
    Log("prefs: " + path + " failed its check (" + why + "); it is kept as " + kept + ", and " +
        std::to_string(salvaged) + " entries were carried over into a fresh store");
    if (opening) *opening = {kept, salvaged};
    return MakeSqlitePrefStore(db.release());
  }
  if (!Prepare(db.db, why)) return Refuse(path, why);
  return MakeSqlitePrefStore(db.release());
}

}  // namespace engine
