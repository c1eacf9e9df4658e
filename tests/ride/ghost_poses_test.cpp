// The best ride's pose file: what is written is read back exactly (entries that never move are written
// once), and a file that is cut short, altered or not ours is refused with the file and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "ride/ghost_poses.h"

namespace {

class GhostPosesTest : public ::testing::Test {
 protected:
  GhostPosesTest() : dir_(std::filesystem::temp_directory_path() / ("ghost_poses_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~GhostPosesTest() override { std::filesystem::remove_all(dir_); }

  // Two models over 40 steps: a root that travels and turns, a node that spins and one that never moves.
  static GhostPoses Sample() {
    GhostPoses p;
    p.tracks = {{"models/bike_street.glb", 2}, {"models/rider_0.glb", 1}};
    p.fixedStep = 0.02f;
    p.clockOffset = 12;
    p.levelStamp = 0x1234abcd5678ef90ull;
    for (int step = 0; step < 40; ++step) {
      const float s = static_cast<float>(step);
      p.poses.push_back({{s * 0.4f, 0.9f, 0.01f * s}, glm::angleAxis(0.01f * s, engine::Vec3(0, 1, 0))});
      p.poses.push_back({{0.0f, 0.3f, 0.6f}, glm::angleAxis(1.7f * s, engine::Vec3(1, 0, 0))});
      p.poses.push_back({{0.0f, 0.1f, -0.6f}, engine::Quat(1, 0, 0, 0)});
      p.poses.push_back({{s * 0.4f, 1.2f, 0.0f}, glm::angleAxis(0.01f * s, engine::Vec3(0, 1, 0))});
      p.poses.push_back({{0.0f, 0.5f, 0.0f}, glm::angleAxis(0.2f, engine::Vec3(0, 0, 1))});
    }
    return p;
  }
  std::string Write(const GhostPoses& poses) {
    const std::string file = (dir_ / "best.poses").string();
    std::string error;
    EXPECT_TRUE(poses.Save(file, error)) << error;
    return file;
  }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path dir_;
};

TEST_F(GhostPosesTest, WhatIsWrittenIsReadBackExactlyAndStillPartsAreWrittenOnce) {
  const GhostPoses sample = Sample();
  ASSERT_EQ(sample.stride(), 5u);
  ASSERT_EQ(sample.steps(), 40u);
  const std::string file = Write(sample);
  GhostPoses back;
  std::string error;
  ASSERT_TRUE(back.Load(file, error)) << error;
  EXPECT_EQ(back.tracks, sample.tracks);
  EXPECT_EQ(back.fixedStep, sample.fixedStep);
  EXPECT_EQ(back.clockOffset, sample.clockOffset);
  EXPECT_EQ(back.levelStamp, sample.levelStamp);
  EXPECT_TRUE(back.poses == sample.poses);
  ASSERT_EQ(back.Step(39).size(), 5u);
  EXPECT_EQ(back.Step(39)[0], sample.poses[39 * 5]);
  EXPECT_TRUE(back.Step(40).empty());
  // Three of the five entries move; the other two are written once, not forty times.
  const std::size_t pose = 7 * sizeof(float);
  EXPECT_LT(std::filesystem::file_size(file), (3 * 40 + 2) * pose + 200);
}

TEST_F(GhostPosesTest, ADamagedOrForeignFileIsRefusedNamingWhatIsWrong) {
  const std::string good = Read(Write(Sample()));
  // The header: 8 magic bytes, the step (float), the clock offset (int64), the level's stamp (uint64), the
  // track count (uint32), then the first track's name length (uint32).
  auto at = [](std::string text, std::size_t offset, const auto& value) {
    std::memcpy(text.data() + offset, &value, sizeof value);
    return text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a ghost pose file"},
      {"a tape, not poses", R"({"mode":"free","level":1,"fixedStep":0.02,"runs":[]})", "not a ghost pose file"},
      {"cut short", good.substr(0, good.size() - 5), "does not match"},
      {"one byte too many", good + "x", "does not match"},
      {"no step length", at(good, 8, 0.0f), "fixedStep"},
      {"a huge clock offset", at(good, 12, std::int64_t{1} << 40), "clockOffset"},
      {"no tracks", at(good, 28, std::uint32_t{0}), "tracks"},
      {"thousands of tracks", at(good, 28, std::uint32_t{5000}), "tracks"},
      {"a long model name", at(good, 32, std::uint32_t{100000}), "model"},
      {"a number that is not one", at(good, good.size() - 4, nan), "not a placement"},
      {"a rotation that is not a turn", at(good, good.size() - 4, 3.0f), "not a placement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (dir_ / "bad.poses").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    GhostPoses poses = Sample();
    std::string error;
    EXPECT_FALSE(poses.Load(file, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("bad.poses"), std::string::npos) << error;
    EXPECT_TRUE(poses.poses == Sample().poses) << "a refused file leaves what was there";
  }
}

}  // namespace
