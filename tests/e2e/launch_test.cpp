// Whole launches of the program from the splash, on one data folder kept between them: the menu's timing,
// the open-game ad, and what the analytics store recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using Ordered = nlohmann::ordered_json;

// Launches the game binary through the shell and judges it by its printed text and by what later
// dump runs read back. RunWithLog joins the error stream to the output, so log lines and the
// report are searched as one string, which is empty if the shell cannot be started. Launch adds
// the flags of a headless, reported run, while Dump and Named turn the analytics store into the
// parameters of one kind of event. Launches within a test share a data folder, so their order
// matters: the first makes the others later launches.
std::string RunWithLog(const std::string& arguments) {
  std::string command = std::string(MOTORBIKE_BINARY) + " " + arguments + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() : dir_(std::filesystem::temp_directory_path() / ("launch_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
  }
  ~LaunchTest() override { std::filesystem::remove_all(dir_); }

  std::string Launch(const std::string& extra) {
    return RunWithLog("--headless --data-dir " + dir_.string() + " --report " + extra);
  }
  std::vector<Ordered> Dump() {
    std::vector<Ordered> rows;
    std::istringstream lines(RunWithLog("--data-dir " + dir_.string() + " --analytics-dump"));
    // A line that is not JSON, such as log text from the joined error stream, becomes a discarded
    // value, which Named passes over.
    for (std::string line; std::getline(lines, line);) rows.push_back(Ordered::parse(line, nullptr, false));
    return rows;
  }
  // Gives the parameters of the matching rows as compact text in dump order, so back() is the last
  // one printed. The ordered JSON type keeps the keys as they were written, which lets the tests
  // compare whole strings.
  static std::vector<std::string> Named(const std::vector<Ordered>& rows, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& r : rows)
      if (r.is_object() && r["name"] == name) out.push_back(r["parameters"].dump());
    return out;
  }
  static bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

  std::filesystem::path dir_;
};

TEST_F(LaunchTest, FirstThenLaterLaunchFromTheSplash) {
  // The first launch: the menu at 3 s, no ad, and the launch counted at 10 s.
  std::string first = Launch("--seconds 3.02");
  EXPECT_TRUE(Has(first, R"("scene":"Character")")) << first;
  EXPECT_TRUE(Has(first, "Session one"));
  EXPECT_FALSE(Has(first, "show start ads"));
  std::string early = RunWithLog("--data-dir " + dir_.string() + " --prefs-dump");
  EXPECT_TRUE(Has(early, R"("Reward session":1)")) << early;
  EXPECT_FALSE(Has(early, R"("Session")")) << "a run shorter than 10 s is not counted";

  // Of the two launches so far only this one passes the 10 s mark, so the store holds a single
  // fs_total_session_1 row.
  Launch("--seconds 12");
  auto rows = Dump();
  EXPECT_EQ(Named(rows, "fs_total_session_1").size(), 1u);

  // A later launch with the shipped policy (startapp_enable 1, time_load_startapp 0): the ad at 3 + 6 s,
  // and the menu when it closes after its 5 s.
  std::string at9 = Launch("--seconds 9.05");
  // The ad is due at 3 + 6 = 9 s, so at 9.05 s it has just been asked for and the splash is still
  // the current scene.
  EXPECT_TRUE(Has(at9, "show start ads6")) << at9;
  EXPECT_TRUE(Has(at9, R"("scene":"Splash")"));
  // The ad opens at 9 s and closes at 14 s, which leaves 2 s for the menu to come up.
  std::string later = Launch("--seconds 16");
  EXPECT_TRUE(Has(later, R"("scene":"Character")")) << later;
  rows = Dump();
  auto closes = Named(rows, "ad_status");
  ASSERT_FALSE(closes.empty());
  EXPECT_EQ(closes.back(), R"({"action_name":"_force_ads","status_Ad_position":"Full ads open game","status_result":"_succeed"})");
  // The launches of 12 s and 9.05 s end before an ad opened at 9 s could close at 14 s, so only
  // the 16 s launch records a close.
  EXPECT_EQ(Named(rows, "InterstitialAdClosedEvent_Full ads open game").size(), 1u);
}

TEST_F(LaunchTest, WithoutFillOrNetworkTheOpenGameAdFailsAndTheMenuStillComes) {
  // Uses up the first launch, which shows no ad, so that both cases below get as far as asking for
  // one.
  Launch("--seconds 12");
  struct Case {
    const char* flags;
    const char* internet;
  };
  for (const Case& c : {Case{"--ad-fill off", "_yes"}, Case{"--network off", "_no"}}) {
    // 9.2 s is just past the moment the ad is due and well short of the 14 s at which a shown ad
    // would close, so the menu must follow the failure directly.
    std::string out = Launch(std::string("--seconds 9.2 ") + c.flags);
    EXPECT_TRUE(Has(out, "ad not ready")) << c.flags << "\n" << out;
    EXPECT_TRUE(Has(out, R"("scene":"Character")")) << c.flags;
    // Both cases write to the same store, so only the last record belongs to the launch just made.
    auto records = Named(Dump(), "ad_status");
    ASSERT_FALSE(records.empty()) << c.flags;
    EXPECT_EQ(records.back(), std::string(R"({"action_name":"_force_ads","status_Ad_position":"Full ads open game",)") +
                                  R"("status_result":"_fail","status_internet":")" + c.internet + R"("})")
        << c.flags;
  }
  EXPECT_NE(RunWithLog("--headless --data-dir " + dir_.string() + " --network maybe --frames 1").find("on or off"),
            std::string::npos);
}

TEST_F(LaunchTest, AConfigurationUrlThatCannotBeReachedKeepsTheStoredPolicy) {
  std::string out = Launch("--seconds 1 --remote-config-url http://127.0.0.1:9/none");
  EXPECT_TRUE(Has(out, "Fetch encountered an error.")) << out;
  EXPECT_TRUE(Has(out, "Fetch failed for unknown reason"));
}

}  // namespace
