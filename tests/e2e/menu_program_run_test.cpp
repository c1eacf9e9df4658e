// The program itself, headless, from the splash into the menu with a run script: the free-coin offer's
// rewarded video on the simulated ad network pays its coins, which are stored at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/program_run.h"

namespace {

std::string RunProgram(const std::string& arguments) {
  testing_support::ProgramRun run = testing_support::RunGameProgram(arguments);
  EXPECT_EQ(run.status, 0) << arguments;
  return run.out;
}

TEST(MenuProgramRun, TheFreeCoinOfferPaysThroughTheSimulatedAdNetworkAndIsStored) {
  auto dir = std::filesystem::temp_directory_path() / ("menu_run_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The splash hands over after 3 s (an opening ad may stay 5 s more); the video stays its 8 s.
  std::ofstream(dir / "script.json") << R"([{"wait": 10}, {"click": "Canvas/UI7Day/Window/BtnClose"}, {"wait": 1},
      {"click": "Canvas/UIMenu/BtnFreeCoin"}, {"wait": 10}])";
  auto report = nlohmann::json::parse(
      RunProgram("--headless --data-dir " + dir.string() + " --script " + (dir / "script.json").string() + " --report"),
      nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["scene"], "Character");
  EXPECT_TRUE(report["script"]["errors"].empty()) << report.dump();
  auto prefs = nlohmann::json::parse(RunProgram("--data-dir " + dir.string() + " --prefs-dump"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  auto wallet = nlohmann::json::parse(prefs["MotorGame"].get<std::string>(), nullptr, false);
  EXPECT_EQ(wallet["_coin"], 500);
  EXPECT_EQ(wallet["_totalCoin"], 500);
  EXPECT_EQ(prefs["count_login"], 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
