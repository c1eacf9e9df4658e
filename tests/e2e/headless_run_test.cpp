// The program as a player's machine runs it: a headless run with its report, then the stored first-run data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/prefs.h"
#include "support/program_run.h"

namespace {

using testing_support::ProgramRun;
using testing_support::RunGameProgram;

// Starts the built game as a separate process and judges it by its exit status and the JSON it
// prints. Each test works in a data folder named after the test's process id and removed before
// and after, so nothing is stored at the start unless the test puts it there. That folder carries
// state from one step to the next: a run, or a store opened by the test, writes it, and a later
// run with --prefs-dump reads it back.
class HeadlessRunTest : public ::testing::Test {
 protected:
  // The folder is removed but not created, so the program itself has to make it. Data left by an
  // aborted process with the same id would otherwise pass for stored data.
  HeadlessRunTest() : dir_(std::filesystem::temp_directory_path() / ("e2e_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
  }
  ~HeadlessRunTest() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(HeadlessRunTest, ReportsItsRunAndLeavesTheFirstRunDataBehind) {
  ProgramRun run = RunGameProgram("--headless --data-dir " + dir_.string() + " --frames 10 --report");
  ASSERT_EQ(run.status, 0) << run.out;
  // With exceptions off, broken output gives a discarded value, for which is_object() is false, so
  // the next line fails with the printed text instead of throwing.
  auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_EQ(report["frames"], 10);
  // Ten frames at 60 a second make 10 / 60 = 0.1667 s of game time however long the run really
  // took, which is why the wall time is only checked to be a number.
  EXPECT_NEAR(report["game_seconds"].get<double>(), 10.0 / 60.0, 1e-6);
  EXPECT_TRUE(report["scene"].is_string());
  EXPECT_TRUE(report["wall_seconds"].is_number());
  EXPECT_TRUE(std::filesystem::is_directory(dir_)) << "the data folder is created when missing";

  ProgramRun dump = RunGameProgram("--data-dir " + dir_.string() + " --prefs-dump");
  ASSERT_EQ(dump.status, 0);
  auto prefs = nlohmann::json::parse(dump.out, nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << dump.out;
  EXPECT_EQ(prefs["FirstTime"], 1);
  // The wallet is JSON stored as text, so the comparison is by character and the order of its keys
  // counts.
  EXPECT_EQ(prefs["MotorGame"],
            R"({"_coin":0,"_totalCoin":0,"_spendCoin":0,"_timePlay":0,"_timePlayLevel":0,"_iapCount":0,"_adsCount":0})");
  EXPECT_TRUE(prefs.contains("data_Motor"));
  EXPECT_TRUE(prefs.contains("data_character"));
}

TEST_F(HeadlessRunTest, ProfileAddsEveryPhaseOfTheFrameToTheReport) {
  ProgramRun plain = RunGameProgram("--headless --data-dir " + dir_.string() + " --frames 30 --report");
  ASSERT_EQ(plain.status, 0) << plain.out;
  EXPECT_FALSE(nlohmann::json::parse(plain.out, nullptr, false).contains("profile")) << "only when asked for";

  ProgramRun run = RunGameProgram("--headless --data-dir " + dir_.string() + " --frames 30 --report --profile");
  ASSERT_EQ(run.status, 0) << run.out;
  auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.contains("profile")) << run.out;
  EXPECT_EQ(report["profile"]["frames"], 30);
  const auto& phases = report["profile"]["phases"];
  for (const char* name : {"input", "fixed_step", "physics", "contacts", "update", "routines", "tweens",
                           "late_update", "post_queue", "animation", "render", "ui", "end_of_frame"}) {
    ASSERT_TRUE(phases.contains(name)) << name;
    double mean = phases[name]["mean_ms"].get<double>(), worst = phases[name]["worst_ms"].get<double>();
    EXPECT_GE(mean, 0.0) << name;
    EXPECT_GE(worst, mean) << name << ": the worst frame is at least the mean";
  }
  // The loop has found its 13 names, so a size of 13 also rules out a phase it does not list. A
  // new phase has to be added in both places.
  EXPECT_EQ(phases.size(), 13u);
}

TEST_F(HeadlessRunTest, RefusesBadArgumentsAndUnknownScenes) {
  EXPECT_NE(RunGameProgram("--frames").status, 0);
  EXPECT_NE(RunGameProgram("--no-such-flag").status, 0);
  // Numbers that are not a count or a length of time; each would otherwise run (the seconds limit ends it).
  for (const char* bad : {"--frames nan --seconds 0.1", "--frames 1e300 --seconds 0.1", "--frames 2.5 --seconds 0.1",
                          "--seconds nan --frames 5", "--seconds inf --frames 5"})
    EXPECT_NE(RunGameProgram("--headless --data-dir " + dir_.string() + " " + bad).status, 0) << bad;
  EXPECT_NE(RunGameProgram("--headless --data-dir " + dir_.string() + " --scene NoSuchScene --frames 1").status, 0);
  ProgramRun help = RunGameProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--prefs-dump"), std::string::npos);
}

TEST_F(HeadlessRunTest, DumpShowsEveryStoredValueEvenOnesJsonCannotHoldAsTheyAre) {
  // Text that is not UTF-8 and a number JSON cannot write, as a store may come to hold them.
  std::filesystem::create_directories(dir_);
  {
    // The file name must be the one the program opens in its data folder, or the dump would miss
    // these values. The block drops this handle before the program starts on the same file.
    auto store = engine::OpenSqlitePrefStore((dir_ / "prefs.sqlite3").string());
    ASSERT_TRUE(store);
    // The literal is split because a hex escape takes in every hex digit that follows, and B is
    // one.
    store->SetString("name", "A\xff" "B");
    store->SetFloat("big", std::numeric_limits<float>::infinity());
    store->SetInt("n", 3);
  }
  ProgramRun dump = RunGameProgram("--data-dir " + dir_.string() + " --prefs-dump");
  ASSERT_EQ(dump.status, 0) << dump.out;
  auto prefs = nlohmann::json::parse(dump.out, nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << dump.out;
  EXPECT_EQ(prefs["name"], "A\xEF\xBF\xBD" "B") << "the broken byte shows as a replacement character";
  EXPECT_TRUE(prefs.contains("big"));
  EXPECT_EQ(prefs["n"], 3);
}

}  // namespace
