// Direct access to a store's SQLite file, for tests that plant what the game's own calls cannot write (blobs,
// nulls, wide numbers, another process's lock) and that look at a value exactly as it is kept.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

// A temporary store file, removed with its journal files.
class TempStoreFile {
 public:
  explicit TempStoreFile(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempStoreFile() { std::filesystem::remove_all(path_); }
  std::string file() const { return (path_ / "prefs.sqlite3").string(); }
  std::filesystem::path folder() const { return path_; }

 private:
  std::filesystem::path path_;
};

class RawSqlite {
 public:
  explicit RawSqlite(const std::string& file) { sqlite3_open(file.c_str(), &db_); }
  ~RawSqlite() { sqlite3_close(db_); }
  RawSqlite(const RawSqlite&) = delete;
  RawSqlite& operator=(const RawSqlite&) = delete;

  bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

  // The first column of the first row as text ("" when there is none).
  std::string One(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (text) out = text;
    }
    sqlite3_finalize(s);
    return out;
  }

  // "type:hex" of a key's value, which tells two values apart byte for byte.
  std::string Exact(const std::string& key) {
    return One("SELECT typeof(value) || ':' || hex(value) FROM prefs WHERE key = '" + key + "'");
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace testing_support
