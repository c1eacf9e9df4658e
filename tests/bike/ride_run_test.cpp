// The program itself, headless on the test track with the autopilot: it rides, and reports the ride.
#include <gtest/gtest.h>

#include <string>

#include "platform/fields.h"
#include "support/program_run.h"

namespace {

std::string RunGame(const std::string& arguments) { return testing_support::RunGameProgram(arguments).out; }

TEST(RideRunTest, AutopilotRidesTheTestTrackAndReportsTheRide) {
  std::string dir = ::testing::TempDir() + "ride_run_test";
  std::string out = RunGame("--headless --data-dir " + dir + " --scene TestTrack --autopilot --seconds 20 --report");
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
  engine::Json idle = engine::Json::parse(RunGame("--headless --data-dir " + dir + " --scene TestTrack --seconds 5 --report"),
                                          nullptr, false);
  ASSERT_TRUE(idle.is_object());
  EXPECT_LT(idle["distance"].get<double>(), 1.0);
  EXPECT_LT(idle["top_speed"].get<double>(), 5.0);
}

}  // namespace
