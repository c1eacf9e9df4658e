// The level's view distance: the camera's far plane follows the level that is switched on, goes back when it
// is switched off, and refuses a distance that is none. The shipped levels never clip what their fog still shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/render.h"
#include "ride/level_view_distance.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;
using testing_support::SceneFixture;

class LevelViewDistanceTest : public SceneFixture {
 protected:
  LevelViewDistanceTest() {
    Load(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "farClipPlane": 1500}]}]})");
  }
  engine::Camera& camera() { return *engine::Camera::main(); }
  void AddLevel(const std::string& name, const std::string& farValue) {
    levels_[name] = Load(R"({"objects": [{"name": ")" + name + R"(", "active": false,
              "components": [{"type": "LevelViewDistance", "farClipPlane": )" + farValue + "}]}]}",
         name).at(0);
  }
  void SwitchLevel(const std::string& name, bool on) { levels_.at(name)->SetActive(on); }
  bool Logged(const std::string& part) {
    return std::any_of(device().logLines.begin(), device().logLines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

 private:
  std::map<std::string, engine::GameObject*> levels_;  // inactive objects are not found by name
};

TEST_F(LevelViewDistanceTest, FarPlaneFollowsTheLevelThatIsOn) {
  AddLevel("Level", "220");
  SwitchLevel("Level", true);
  EXPECT_FLOAT_EQ(camera().farClipPlane, 220.0f);
  SwitchLevel("Level", false);
  EXPECT_FLOAT_EQ(camera().farClipPlane, 1500.0f);

  // A far plane set by someone else while the level is on is theirs to keep.
  SwitchLevel("Level", true);
  camera().farClipPlane = 600.0f;
  SwitchLevel("Level", false);
  EXPECT_FLOAT_EQ(camera().farClipPlane, 600.0f);
}

TEST_F(LevelViewDistanceTest, RefusesAFarPlaneThatIsNoDistance) {
  int n = 0;
  for (const char* bad : {"0", "-5", "1e40"}) {
    const std::string name = "Level " + std::to_string(++n);
    device().logLines.clear();
    AddLevel(name, bad);
    SwitchLevel(name, true);
    EXPECT_FLOAT_EQ(camera().farClipPlane, 1500.0f) << bad;
    EXPECT_TRUE(Logged("LevelViewDistance: " + name + ": field 'farClipPlane'")) << bad;
    SwitchLevel(name, false);
    EXPECT_FLOAT_EQ(camera().farClipPlane, 1500.0f) << bad;
  }
}

class ShippedViewDistanceTest : public RideFixture {};

// Fog leaves exp(-(density * d)^2) of a colour: at the far plane under 1.5% may be left, or the cut shows.
TEST_F(ShippedViewDistanceTest, EveryLevelDrawsAsFarAsItsFogShows) {
  for (MODE mode : {MODE::FreeMode, MODE::StuntMode}) {
    for (int level = 0; level < 8; ++level) {
      StartRide(mode, level);
      const engine::RenderSettings& settings = engine::RenderSettings::Active();
      const float far = engine::Camera::main()->farClipPlane;
      const float left = std::exp(-(settings.fogDensity * far) * (settings.fogDensity * far));
      EXPECT_LT(left, 0.015f) << "mode " << static_cast<int>(mode) << " level " << level + 1 << ": far " << far;
      EXPECT_LT(far, 1000.0f) << "mode " << static_cast<int>(mode) << " level " << level + 1;
    }
  }
}

}  // namespace
