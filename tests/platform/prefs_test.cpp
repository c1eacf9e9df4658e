// The preference stores: typed values, defaults, and the SQLite store keeping every write across a restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/json_record.h"
#include "platform/prefs.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() : file_(std::filesystem::temp_directory_path() / ("prefs_test_" + std::to_string(::getpid()) + ".db")) {
    std::filesystem::remove(file_);
  }
  ~PrefsTest() override {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
  }
  std::filesystem::path file_;
};

void ExerciseTypes(engine::PrefStore& store) {
  EXPECT_FALSE(store.HasKey("n"));
  EXPECT_EQ(store.GetInt("n", 7), 7);
  store.SetInt("n", -42);
  store.SetFloat("f", 0.25f);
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
  auto edges = engine::FromJson<Outer>(R"({"count":-2147483648,"items":[{"id":2147483647}]})");
  ASSERT_TRUE(edges);
  EXPECT_EQ(edges->count, INT32_MIN);
  EXPECT_EQ(edges->items[0].id, INT32_MAX);
}

TEST(JsonRecordTest, NonFiniteNumbersStillWriteReadableText) {
  for (float odd : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    Outer o{1, "x", odd, {}};
    std::string text = engine::ToJson(o);
    auto back = engine::FromJson<Outer>(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->count, 1);
    EXPECT_EQ(back->ratio, 0.0f) << "a number JSON cannot hold reads as a missing one";
  }
}

}  // namespace
