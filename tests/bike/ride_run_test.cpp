// The program itself, headless on the test track with the autopilot: it rides, and reports the ride.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/fields.h"

namespace {

std::string RunProgram(const std::string& arguments) {
  std::string command = std::string(MOTORBIKE_BINARY) + " " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(RideRunTest, AutopilotRidesTheTestTrackAndReportsTheRide) {
  std::string dir = ::testing::TempDir() + "ride_run_test";
  std::string out = RunProgram("--headless --data-dir " + dir + " --scene TestTrack --autopilot --seconds 20 --report");
  engine::Json report = engine::Json::parse(out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << out;
  EXPECT_EQ(report["scene"], "TestTrack");
  EXPECT_GT(report["top_speed"].get<double>(), 60.0);
  EXPECT_GT(report["distance"].get<double>(), 200.0);
  EXPECT_FALSE(report["crashed"].get<bool>());
  EXPECT_GE(report["gear"].get<int>(), 1);
  ASSERT_TRUE(report["state_hash"].is_string());
  EXPECT_EQ(report["state_hash"].get<std::string>().size(), 16u);
  // Without the autopilot nobody rides: the bike stays where it was put.
  engine::Json idle = engine::Json::parse(RunProgram("--headless --data-dir " + dir + " --scene TestTrack --seconds 5 --report"),
                                          nullptr, false);
  ASSERT_TRUE(idle.is_object());
  EXPECT_LT(idle["distance"].get<double>(), 1.0);
  EXPECT_LT(idle["top_speed"].get<double>(), 5.0);
}

}  // namespace
