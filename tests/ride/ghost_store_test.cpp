// The best ride's recording in the data folder: written in the --record format with how it ended, read back,
// and dropped (with a log line) when a replay no longer ends the same way or the file is damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/prefs.h"
#include "ride/ghost_store.h"
#include "support/scene_fixture.h"

namespace {

using testing_support::SceneFixture;

// Runs GhostStore against a real folder on disk, while the end stored with each recording sits in
// engine::Prefs under the store's EndKey. Each test saves a made-up tape, then spoils one part, be
// it the file, the stored end or the replayed end, and expects a refusal that also removes the
// file. The process id in the folder's name keeps test processes running side by side apart.
class GhostStoreTest : public SceneFixture {
 protected:
  GhostStoreTest() : dir_(std::filesystem::temp_directory_path() / ("ghost_store_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~GhostStoreTest() override { std::filesystem::remove_all(dir_); }
  static RideTape Tape(int steps) {
    RideTape tape;
    tape.mode = "free";
    tape.level = 4;
    tape.fixedStep = 0.02f;
    // The first value of the steps runs 0, 1, 1, 0, 1, 1, so neighbouring steps differ and a
    // shifted or shortened tape would not compare equal.
    for (int i = 0; i < steps; ++i) tape.steps.push_back({i % 3 ? 1.0f : 0.0f, 0.0f, 0.25f});
    return tape;
  }
  // Matches any part of a line, and lines pile up on the device, so clear logLines first when an
  // earlier line could match.
  bool Logged(const std::string& part) {
    for (const auto& line : device().logLines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path dir_;
};

TEST_F(GhostStoreTest, KeepsTheRecordingInTheRecordFormatAndDropsItWhenItEndsDifferently) {
  GhostStore store(dir_.string());
  const GhostEnd end{90, "abc123"};
  ASSERT_TRUE(store.Save(MODE::FreeMode, 3, Tape(100), end));
  EXPECT_EQ(store.File(MODE::FreeMode, 3), (dir_ / "ghost_free_4.json").string());
  RideTape asRecord;  // what --replay reads
  std::string error;
  ASSERT_TRUE(asRecord.Load(store.File(MODE::FreeMode, 3), error)) << error;
  EXPECT_EQ(asRecord.steps, Tape(100).steps);

  RideTape back;
  ASSERT_EQ(store.Load(MODE::FreeMode, 3, back), end);
  EXPECT_FALSE(store.Load(MODE::StuntMode, 3, back)) << "the other mode has none";
  EXPECT_TRUE(store.Check(MODE::FreeMode, 3, end));
  EXPECT_TRUE(std::filesystem::exists(store.File(MODE::FreeMode, 3)));

  // The first two cases each change one half of the saved end, 90 and "abc123", so both halves
  // must be compared.
  struct Case {
    const char* what;
    GhostEnd replayed;
  } cases[] = {{"another state", {90, "abc124"}}, {"another finish step", {91, "abc123"}}, {"no finish", {-1, ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The failed Check of the previous case removed the file and its key, so each case needs a
    // fresh save.
    ASSERT_TRUE(store.Save(MODE::FreeMode, 3, Tape(100), end));
    device().logLines.clear();
    EXPECT_FALSE(store.Check(MODE::FreeMode, 3, c.replayed));
    EXPECT_FALSE(std::filesystem::exists(store.File(MODE::FreeMode, 3)));
    EXPECT_FALSE(engine::Prefs::HasKey(GhostStore::EndKey(MODE::FreeMode, 3)));
    EXPECT_TRUE(Logged("Ghost: dropped the recording of free_4: it no longer replays to the same end"));
    EXPECT_FALSE(store.Load(MODE::FreeMode, 3, back));
  }
}

TEST_F(GhostStoreTest, DamagedRecordingsAndEndsAreDroppedNeverRead) {
  GhostStore store(dir_.string());
  ASSERT_TRUE(store.Save(MODE::StuntMode, 0, Tape(50), GhostEnd{40, "ff"}));
  // The temporary stream truncates the good file and closes at the end of this statement, so the
  // cut-off JSON is on disk before Load reads it.
  std::ofstream(store.File(MODE::StuntMode, 0)) << "{\"mode\":\"stunt\",\"runs\":";
  RideTape back;
  EXPECT_FALSE(store.Load(MODE::StuntMode, 0, back));
  EXPECT_FALSE(std::filesystem::exists(store.File(MODE::StuntMode, 0)));

  for (const char* end : {"", "x y", "0 ff", "51 ff"}) {  // missing, not a step, none, past the tape's end
    SCOPED_TRACE(end);
    ASSERT_TRUE(store.Save(MODE::StuntMode, 0, Tape(50), GhostEnd{40, "ff"}));
    // Only the end is spoiled here; the tape just saved is whole, with 50 steps, so 51 lies one
    // past its last.
    engine::Prefs::SetString(GhostStore::EndKey(MODE::StuntMode, 0), end);
    EXPECT_FALSE(store.Load(MODE::StuntMode, 0, back));
    EXPECT_FALSE(std::filesystem::exists(store.File(MODE::StuntMode, 0)));
  }
  GhostStore nowhere("");
  EXPECT_FALSE(nowhere.Save(MODE::StuntMode, 0, Tape(5), GhostEnd{5, "ff"})) << "no data folder, no ghosts";
}

}  // namespace
