// The preference stores: typed values, defaults, and the SQLite store keeping every write across a restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "platform/json_record.h"
#include "platform/prefs.h"
#include "support/sqlite_file.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running side by side off one another's file;
  // the remove drops one left by an earlier run under the same id.
  PrefsTest() : file_(std::filesystem::temp_directory_path() / ("prefs_test_" + std::to_string(::getpid()) + ".db")) {
    std::filesystem::remove(file_);
  }
  ~PrefsTest() override {
    // SQLite's write-ahead log can leave -wal and -shm files beside the database, so they go too.
    // Removing one that is absent does nothing.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
  }
  std::filesystem::path file_;
};

// The rules both stores share, checked in order: the store must start without the key n, and f and
// s are left in it.
void ExerciseTypes(engine::PrefStore& store) {
  EXPECT_FALSE(store.HasKey("n"));
  EXPECT_EQ(store.GetInt("n", 7), 7);
  store.SetInt("n", -42);
  store.SetFloat("f", 0.25f);
  // The bytes c3 a9 form one UTF-8 letter; they and the quotes have to come back byte for byte.
  store.SetString("s", "caf\xc3\xa9 \"quoted\"");
  EXPECT_TRUE(store.HasKey("n"));
  EXPECT_EQ(store.GetInt("n", 0), -42);
  EXPECT_FLOAT_EQ(store.GetFloat("f", 0), 0.25f);
  EXPECT_EQ(store.GetString("s", ""), "caf\xc3\xa9 \"quoted\"");
  // Another type under the key reads as the default, as the game's stores behave.
  EXPECT_EQ(store.GetString("n", "none"), "none");
  EXPECT_EQ(store.GetInt("s", 5), 5);
  store.SetInt("n", 2147483647);
  EXPECT_EQ(store.GetInt("n", 0), 2147483647);
  store.DeleteKey("n");
  EXPECT_FALSE(store.HasKey("n"));
}

TEST_F(PrefsTest, MemoryStoreKeepsTypedValues) {
  engine::MemoryPrefStore store;
  ExerciseTypes(store);
}

TEST_F(PrefsTest, SqliteStoreKeepsTypedValues) {
  auto store = engine::OpenSqlitePrefStore(file_.string());
  ASSERT_NE(store, nullptr);
  ExerciseTypes(*store);
}

TEST_F(PrefsTest, SqliteStoreSurvivesAProcessRestart) {
  // A child process writes and ends without any clean-up; the parent then reads the file.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = engine::OpenSqlitePrefStore(file_.string());
    // A failed assertion in the child would not reach the parent's results, so failure travels as
    // exit code 3, which the parent's status check catches.
    if (!store) _exit(3);
    store->SetInt("FirstTime", 1);
    store->SetString("MotorGame", "{\"_coin\":5}");
    store->SetFloat("volume", 0.5f);
    _exit(0);  // no destructors: every Set must already be on disk
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto store = engine::OpenSqlitePrefStore(file_.string());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("FirstTime", 0), 1);
  EXPECT_EQ(store->GetString("MotorGame", ""), "{\"_coin\":5}");
  EXPECT_FLOAT_EQ(store->GetFloat("volume", 0), 0.5f);
  EXPECT_EQ(store->Entries().size(), 3u);
}

TEST_F(PrefsTest, UnopenableStoreIsReportedNotFaked) {
  EXPECT_EQ(engine::OpenSqlitePrefStore("/nonexistent-folder/prefs.db"), nullptr);
}

// Visit hands the visitor each field with its JSON name. One template serves both ToJson and
// FromJson, so the names cannot drift apart, and its call order is the order of the written
// fields.
struct Inner {
  std::int32_t id = 0;
  bool on = false;
  template <class V>
  void Visit(V& v) {
    v("id", id);
    v("on", on);
  }
};

struct Outer {
  std::int32_t count = 0;
  std::string label;
  float ratio = 0;
  std::vector<Inner> items;
  template <class V>
  void Visit(V& v) {
    v("count", count);
    v("label", label);
    v("ratio", ratio);
    v("items", items);
  }
};

TEST(JsonRecordTest, CompactFormInDeclarationOrder) {
  Outer o{3, "a\"b", 0.5f, {{1, true}, {2, false}}};
  EXPECT_EQ(engine::ToJson(o),
            R"({"count":3,"label":"a\"b","ratio":0.5,"items":[{"id":1,"on":true},{"id":2,"on":false}]})");
  auto back = engine::FromJson<Outer>(engine::ToJson(o));
  ASSERT_TRUE(back);
  EXPECT_EQ(engine::ToJson(*back), engine::ToJson(o));
}

TEST(JsonRecordTest, MissingFieldsReadAsZeroAndUnreadableTextIsRefused) {
  // The item lacks on and the outer record lacks count, label and ratio, which keep zero or empty
  // values. The unknown name extra is passed over.
  auto partial = engine::FromJson<Outer>(R"({"items":[{"id":4}], "extra": 1})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->count, 0);
  EXPECT_EQ(partial->label, "");
  ASSERT_EQ(partial->items.size(), 1u);
  EXPECT_FALSE(partial->items[0].on);
  // Numbers outside a 32-bit field are refused rather than wrapped into another value.
  for (const char* bad : {"", "{", "[]", "null", R"({"count":"three"})", R"({"items":[{"on":1}]})",
                          R"({"count":4294967296})", R"({"count":3000000000})", R"({"count":-2147483649})",
                          R"({"items":[{"id":2147483648}]})"})
    EXPECT_FALSE(engine::FromJson<Outer>(bad)) << bad;
  // The limits themselves are inside the range: the refused values above include the ones just
  // past them, -2147483649 and 2147483648.
  auto edges = engine::FromJson<Outer>(R"({"count":-2147483648,"items":[{"id":2147483647}]})");
  ASSERT_TRUE(edges);
  EXPECT_EQ(edges->count, INT32_MIN);
  EXPECT_EQ(edges->items[0].id, INT32_MAX);
}

TEST(JsonRecordTest, NonFiniteNumbersStillWriteReadableText) {
  for (float odd : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    Outer o{1, "x", odd, {}};
    // JSON has no form for infinity or NaN, and a bare inf or nan would make the whole record
    // unreadable, losing count along with ratio.
    std::string text = engine::ToJson(o);
    auto back = engine::FromJson<Outer>(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->count, 1);
    EXPECT_EQ(back->ratio, 0.0f) << "a number JSON cannot hold reads as a missing one";
  }
}

namespace store_checks {

using testing_support::RawSqlite;
using testing_support::TempStoreFile;

TEST(SqliteStoreTest, ValuesNoTypeCanReadAreReportedAndCopiedExactly) {
  TempStoreFile dir("prefs_kinds");
  // This opening creates the prefs table, which the raw inserts below need. They go around the
  // store to plant values, such as a blob, that its typed setters have no way to write.
  ASSERT_TRUE(engine::OpenSqlitePrefStore(dir.file()));
  {
    RawSqlite raw(dir.file());
    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give 5; -2147483649 is one below the
    // smallest 32-bit int, and edge holds the largest.
    ASSERT_TRUE(raw.Exec("INSERT INTO prefs VALUES('blob', x'00ff7b22'), ('null', NULL), ('wide', 4294967301),"
                         "('low', -2147483649), ('edge', 2147483647), ('text', 'a'), ('real', 0.5)"));
  }
  auto store = engine::OpenSqlitePrefStore(dir.file());
  ASSERT_TRUE(store);
  struct Case {
    const char* key;
    engine::PrefKind kind;
  };
  // A value that is present but fits no typed getter is Other, including integers too wide for 32
  // bits; Absent is kept for a key with no row.
  const Case cases[] = {{"blob", engine::PrefKind::Other}, {"null", engine::PrefKind::Other},
                        {"wide", engine::PrefKind::Other}, {"low", engine::PrefKind::Other},
                        {"edge", engine::PrefKind::Int},   {"text", engine::PrefKind::Text},
                        {"real", engine::PrefKind::Float}, {"none", engine::PrefKind::Absent}};
  for (const auto& c : cases) EXPECT_EQ(store->KindOf(c.key), c.kind) << c.key;
  EXPECT_EQ(store->GetInt("wide", -1), -1) << "not its low bits (5)";
  EXPECT_EQ(store->GetInt("low", -1), -1);
  EXPECT_EQ(store->GetInt("edge", -1), 2147483647);
  EXPECT_EQ(store->Entries().count("null"), 0u);
  for (const char* key : {"blob", "null", "wide", "text"}) EXPECT_TRUE(store->CopyEntry(key, std::string(key) + ".kept"));
  EXPECT_FALSE(store->CopyEntry("none", "none.kept"));
  // A second connection compares the stored values themselves, since the typed getters cannot tell
  // a blob, a null or a wide integer from a default.
  RawSqlite raw(dir.file());
  for (const char* key : {"blob", "null", "wide", "text"})
    EXPECT_EQ(raw.Exact(std::string(key) + ".kept"), raw.Exact(key)) << key;
  EXPECT_FALSE(store->HasKey("none.kept"));
}

TEST(SqliteStoreTest, AWriteWaitsForALockAndAFailedOneIsNeverReportedAsSaved) {
  TempStoreFile dir("prefs_lock");
  // The last argument bounds the wait for a lock in milliseconds: 3000 outlasts the 200 ms hold
  // below, while the 100 of the impatient store runs out.
  auto store = engine::OpenSqlitePrefStore(dir.file(), nullptr, 3000);
  ASSERT_TRUE(store);
  {
    // Another process holds the write lock for a moment: the write waits and succeeds.
    RawSqlite other(dir.file());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      other.Exec("COMMIT");
    });
    EXPECT_TRUE(store->SetString("MotorGame", "{\"_coin\":1}"));
    // The thread uses other by reference, so it has to finish before the block ends and destroys
    // the connection.
    release.join();
  }
  EXPECT_TRUE(store->UnsavedKeys().empty());
  auto impatient = engine::OpenSqlitePrefStore(dir.file(), nullptr, 100);
  ASSERT_TRUE(impatient);
  {
    RawSqlite other(dir.file());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    // This same thread holds the lock until the COMMIT below, so the writes cannot get through
    // however the timing falls.
    EXPECT_FALSE(impatient->SetString("MotorGame", "{\"_coin\":2}"));
    EXPECT_FALSE(impatient->SetInt("Session", 3));
    EXPECT_EQ(impatient->UnsavedKeys(), (std::vector<std::string>{"MotorGame", "Session"}));
    other.Exec("COMMIT");
  }
  EXPECT_TRUE(impatient->SetString("MotorGame", "{\"_coin\":2}"));
  // MotorGame leaves the list because its retry succeeded; Session was not written again and stays
  // listed, so a caller can still tell that it is missing.
  EXPECT_EQ(impatient->UnsavedKeys(), std::vector<std::string>{"Session"}) << "only a later success clears a key";
  EXPECT_EQ(store->GetString("MotorGame", ""), "{\"_coin\":2}");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lists the set-aside databases and leaves out their -wal and -shm companions, so one kept store
// counts once.
std::vector<std::filesystem::path> KeptFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (std::string name = entry.path().filename().string();
        name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
      kept.push_back(entry.path());
  return kept;
}

TEST(SqliteStoreTest, AStoreThatFailsItsCheckIsKeptAsideAndWhatCanBeReadIsCarriedOver) {
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> damage;
    bool someSalvaged;
  };
  const Case cases[] = {
      {"not a database", [](const std::string& file) { std::ofstream(file, std::ios::binary) << std::string(8192, 'x'); },
       false},
      {"not our table",
       [](const std::string& file) {
         // The file is removed first so that the table can be created afresh: still a readable
         // database, but prefs has other columns.
         std::filesystem::remove(file);
         RawSqlite(file).Exec("CREATE TABLE prefs(a, b, c); INSERT INTO prefs VALUES(1, 2, 3)");
       },
       false},
      {"a damaged page",
       [](const std::string& file) {
         // A page in the middle of the table's tree is overwritten; the entries on other pages survive.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         // Writing starts at byte 24576, the seventh 4096-byte block, and covers one block.
         // Opening with in as well as out overwrites in place; out alone would empty the file.
         f.seekp(4096 * 6);
         f << std::string(4096, '\x5a');
       },
       true},
  };
  for (const auto& c : cases) {
    TempStoreFile dir("prefs_damaged");
    {
      auto store = engine::OpenSqlitePrefStore(dir.file());
      ASSERT_TRUE(store);
      // 400 values of 100 bytes fill some ten 4096-byte pages, so losing one still leaves well
      // over 100 entries. The value follows from the index, which lets the checks below work it
      // out again.
      for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(1000 + i), std::string(100, 'a' + i % 26));
    }
    c.damage(dir.file());
    // The bytes are taken before the reopening, which moves the damaged file aside.
    std::string damagedBytes = ReadFile(dir.file());
    engine::PrefStoreOpening opening;
    auto store = engine::OpenSqlitePrefStore(dir.file(), &opening);
    ASSERT_TRUE(store) << c.what;
    EXPECT_FALSE(opening.keptAs.empty()) << c.what;
    auto kept = KeptFiles(dir.folder());
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(kept[0].string(), opening.keptAs);
    EXPECT_EQ(ReadFile(kept[0]), damagedBytes) << c.what << ": the damaged file is kept as it was";
    EXPECT_EQ(static_cast<int>(store->Entries().size()), opening.salvaged) << c.what;
    if (c.someSalvaged) {
      EXPECT_GT(opening.salvaged, 100) << c.what;
      EXPECT_LT(opening.salvaged, 400) << c.what;
      EXPECT_EQ(store->GetString("key1000", ""), std::string(100, 'a')) << "the first page's entries";
      // 399 % 26 is 9, so the last key holds a run of the letter j.
      EXPECT_EQ(store->GetString("key1399", ""), std::string(100, 'a' + 399 % 26)) << "past the damaged page too";
    }
    EXPECT_TRUE(store->SetInt("FirstTime", 1)) << c.what << ": the fresh store takes writes";
    store.reset();
    engine::PrefStoreOpening again;
    ASSERT_TRUE(engine::OpenSqlitePrefStore(dir.file(), &again));
    EXPECT_TRUE(again.keptAs.empty()) << c.what << ": the fresh store passes its check";
  }
}

TEST(SqliteStoreTest, AStoreThatCannotBeUsedAtAllIsRefused) {
  TempStoreFile dir("prefs_unusable");
  std::filesystem::create_directories(dir.file());  // a folder where the file should be
  EXPECT_EQ(engine::OpenSqlitePrefStore(dir.file()), nullptr);
  EXPECT_EQ(engine::OpenSqlitePrefStore((dir.folder() / "missing" / "prefs.sqlite3").string()), nullptr);
}

}  // namespace store_checks

}  // namespace
