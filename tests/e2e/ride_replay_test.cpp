// Every shipped replay rides its level to the finish in a headless run of the program and ends in the state
// recorded for it (a change fails with the levels whose rides changed), a tape recorded with --record plays
// back to the very same ride, and a level ridden twice reports its stored best time and stars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fields.h"

namespace {

// Rides levels by starting the game program and compares the reports it prints. RunReport drops
// the error stream so that log text cannot spoil the JSON, and returns a discarded value, for
// which is_object() is false, when the program cannot be started or prints something else. Fresh
// gives each name its own data folder, and a test that uses one name twice lets the second run see
// what the first stored. Whether two rides are the same is decided by state_hash, taken from the
// report at the end of a run.
engine::Json RunReport(const std::string& arguments) {
  std::string command = std::string(MOTORBIKE_BINARY) + " " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return engine::Json::parse(out, nullptr, false);
}

class RideReplayTest : public ::testing::Test {
 protected:
  // The folder has to exist up front, because tape.json and broken.json are written straight into
  // it, beside the data folders of the runs.
  RideReplayTest() : dir_(std::filesystem::temp_directory_path() / ("ride_replay_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~RideReplayTest() override { std::filesystem::remove_all(dir_); }
  // A fresh player for every run, so no run depends on what another stored.
  std::string Fresh(const std::string& name) { return "--headless --data-dir " + (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(RideReplayTest, EveryShippedReplayFinishesItsLevelInItsRecordedEndState) {
  const std::filesystem::path replays = std::filesystem::path(MOTORBIKE_ASSET_DIR) / "replays";
  std::ifstream hashFile(replays / "end_hashes.json");
  std::stringstream hashText;
  hashText << hashFile.rdbuf();
  const engine::Json expected = engine::Json::parse(hashText.str(), nullptr, false);
  ASSERT_TRUE(expected.is_object()) << "assets/replays/end_hashes.json is missing or broken";
  std::string changed;
  int count = 0;
  for (const char* mode : {"free", "stunt"}) {
    for (int level = 1; level <= 8; ++level) {
      const std::string name = std::string(mode) + "_" + std::to_string(level);
      SCOPED_TRACE(name);
      const auto file = replays / (name + ".json");
      ASSERT_TRUE(std::filesystem::exists(file));
      // The 45 s limit has to outlast the ride on every tape, or finished would not come out true.
      engine::Json report = RunReport(Fresh(name) + " --replay " + file.string() + " --seconds 45 --report");
      ASSERT_TRUE(report.is_object());
      EXPECT_EQ(report["mode"], mode);
      EXPECT_EQ(report["level"], level);
      EXPECT_EQ(report["finished"], true);
      EXPECT_EQ(report["crashes"], 0);
      EXPECT_EQ(report["credited"], 0) << "finishing alone credits nothing";
      // A level without a recorded hash counts as changed too. contains() is asked first because
      // expected is const, and reading an absent key of a const object is not allowed. Names are
      // gathered instead of failing at once, so one message lists every level affected.
      if (!expected.contains(name) || expected[name] != report["state_hash"]) changed += " " + name;
      ++count;
    }
  }
  EXPECT_EQ(count, 16);
  // Two modes of eight levels make 16 rides. Each of those names must be in the file, so a size of
  // 16 also rules out entries for levels that are not ridden here.
  EXPECT_EQ(expected.size(), 16u);
  EXPECT_TRUE(changed.empty()) << "these levels' replays end in another state than recorded:" << changed
                               << "\n(when the change is meant: tools/levels/record_replays.sh)";
}

TEST_F(RideReplayTest, ALevelRiddenTwiceReportsItsStoredBestTimeAndStars) {
  const std::string replay = (std::filesystem::path(MOTORBIKE_ASSET_DIR) / "replays" / "free_2.json").string();
  // Both runs use these same arguments, data folder included, so the second finds the best time
  // stored by the first. With nothing stored before it, the first ride is the best by default.
  const std::string args = Fresh("twice") + " --replay " + replay + " --seconds 45 --report";
  engine::Json first = RunReport(args);
  ASSERT_TRUE(first.is_object());
  ASSERT_EQ(first["finished"], true);
  EXPECT_EQ(first["new_best"], true);
  EXPECT_EQ(first["best_time"], first["ride_time"]);
  engine::Json second = RunReport(args);
  ASSERT_TRUE(second.is_object());
  // The times are compared without a tolerance, since two rides from one tape must not differ even
  // in the last digit.
  EXPECT_EQ(second["ride_time"], first["ride_time"]) << "the same tape rides the same time";
  EXPECT_EQ(second["new_best"], false) << "a tie is not a new best";
  EXPECT_EQ(second["best_time"], first["best_time"]);
  EXPECT_EQ(second["stars"], first["stars"]);
  EXPECT_GE(second["stars"].get<int>(), 1) << "the autopilot's ride earns stars on the shipped par times";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "twice" / "ghost_free_2.json")) << "the best ride's recording is kept";
}

TEST_F(RideReplayTest, RecordedTapePlaysBackTheSameRide) {
  const std::string tape = (dir_ / "tape.json").string();
  // Recording and replay both last 12 s, because the hash describes the state at the end of the
  // run and another length would stop the ride elsewhere.
  engine::Json recorded = RunReport(Fresh("a") + " --mode stunt --level 2 --autopilot --seconds 12 --record " + tape + " --report");
  ASSERT_TRUE(recorded.is_object());
  // Mode and level are not passed here, so the checks below show that they come from the tape. The
  // data folder is another one too, which leaves the tape as the only link between the two runs.
  engine::Json replayed = RunReport(Fresh("b") + " --replay " + tape + " --seconds 12 --report");
  ASSERT_TRUE(replayed.is_object());
  EXPECT_EQ(replayed["mode"], "stunt");
  EXPECT_EQ(replayed["level"], 2);
  // Rules out a match between two bikes that never moved.
  EXPECT_GT(recorded["distance"].get<double>(), 50.0);
  EXPECT_EQ(replayed["state_hash"], recorded["state_hash"]) << "the same inputs, step for step, ride the same ride";
  // Without its tape nobody rides.
  engine::Json idle = RunReport(Fresh("c") + " --mode stunt --level 2 --seconds 12 --report");
  // With the same level and time but neither autopilot nor tape the bike stays within 1.0, against
  // more than 50 when recorded, so the distance comes from the inputs.
  EXPECT_LT(idle["distance"].get<double>(), 1.0);
}

TEST_F(RideReplayTest, BadRideOptionsAndBrokenTapesAreRefused) {
  // This tape is well-formed JSON, so the refusal has to come from checking its contents and not
  // from the parser. The last case covers a file that does not exist.
  std::ofstream(dir_ / "broken.json") << R"({"mode":"free","level":1,"fixedStep":0.02,"runs":[[5,"full",0,0]]})";
  const std::vector<std::string> cases = {" --mode fast --level 1", " --mode free --level 0", " --mode free --level two",
                                         " --replay " + (dir_ / "broken.json").string(),
                                         " --replay " + (dir_ / "none.json").string()};
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    // The frame limit makes a run that wrongly accepts its options end soon, with status 0, so the
    // check fails instead of hanging.
    std::string command = std::string(MOTORBIKE_BINARY) + " " + Fresh("bad") + args + " --frames 5 >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns an encoded wait status and not the plain exit code, so it is only
    // compared with 0.
    EXPECT_NE(status, 0);
  }
}

}  // namespace
