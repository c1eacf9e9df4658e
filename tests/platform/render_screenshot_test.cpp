// The renderer on a small fixed scene: the picture written as a PNG shows sky, ground and a box (and
// fails if nothing is drawn), the sun's shadow falls where it should, and draws are batched.
#include <stb/stb_image.h>

#include <cstdio>
#include <string>

#include "render_gl_fixture.h"

namespace {

using engine::Vec3;

// The sun shines from the right (+x) and somewhat down; the camera looks at a red box on green ground.
std::string FixedScene(bool shadows, float boxZ = 0.0f) {
  return std::string(R"({"objects":[
      {"name":"Sun","rotation":[40,-90,0],"components":[{"type":"Light","intensity":1,"shadows":)") +
         (shadows ? "true" : "false") + R"(}]},
      {"name":"Cam","position":[0,3,-8],"rotation":[15,0,0],"components":[{"type":"Camera"}]},
      {"name":"Ground","components":[{"type":"MeshRenderer","shape":5,"size":[80,1,80],"castShadows":false,
        "material":{"color":[0.3,0.7,0.3,1]}}]},
      {"name":"Box","position":[0,1,)" + std::to_string(boxZ) + R"(],"components":[{"type":"MeshRenderer","size":[2,2,2],
        "material":{"color":[0.9,0.1,0.1,1]}}]}]})";
}

class RenderScreenshotTest : public testing_support::GlSceneFixture {};

TEST_F(RenderScreenshotTest, PngShowsSkyGroundAndTheBox) {
  Load(FixedScene(true));
  Draw(2);
  std::string file = ::testing::TempDir() + "render_screenshot_test.png";
  std::string error;
  ASSERT_TRUE(renderer().SaveScreenshot(file, error)) << error;

  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(file.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr) << "the file is not a PNG: " << stbi_failure_reason();
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  auto at = [&](int x, int y) {
    const unsigned char* p = png + (y * w + x) * 3;
    return Vec3(p[0], p[1], p[2]);
  };
  engine::Camera* camera = engine::Camera::main();
  auto screen = [&](const Vec3& world) {
    Vec3 p = camera->WorldToScreenPoint(world);
    return at(static_cast<int>(p.x), h - 1 - static_cast<int>(p.y));
  };
  Vec3 box = screen(Vec3(0, 2.0f, -0.4f));  // the box's top, in the sun
  Vec3 ground = screen(Vec3(0, 0, -4.5f));  // in front of the box
  Vec3 zenith = at(w / 2, 1);
  Vec3 horizon = screen(Vec3(0, 0, 39.0f));  // the far edge of the ground meets the sky there
  Vec3 aboveHorizon = screen(Vec3(0, 12, 400.0f));
  stbi_image_free(png);
  std::remove(file.c_str());

  EXPECT_GT(box.r, 100.0f);
  EXPECT_GT(box.r, 2.5f * box.g) << "the box is red";
  EXPECT_GT(ground.g, ground.r * 1.3f) << "the ground is green";
  EXPECT_GT(ground.g, ground.b * 1.3f);
  EXPECT_GT(zenith.b, zenith.r + 40.0f) << "the sky is blue";
  EXPECT_GT(zenith.b, 150.0f);
  EXPECT_GT(Brightness(aboveHorizon), Brightness(zenith) + 30.0f) << "and paler towards the horizon";
  EXPECT_GT(Brightness(horizon), Brightness(ground)) << "the far ground fades into the haze";
}

TEST_F(RenderScreenshotTest, SunShadowFallsAwayFromTheSun) {
  struct Case {
    bool shadows;
    float boxZ;             // 12: the box and the ground around it lie beyond the near shadow cascade
    float lowest, highest;  // brightness of the ground left of the box over that right of it
  };
  for (const Case& c : {Case{true, 0.0f, 0.0f, 0.7f}, Case{true, 12.0f, 0.0f, 0.7f}, Case{false, 0.0f, 0.95f, 1.05f}}) {
    Reopen();
    if (IsSkipped()) return;
    Load(FixedScene(c.shadows, c.boxZ));
    Draw(2);
    // In the box's shadow, with the sun on the right.
    float shaded = Brightness(PixelAt(Vec3(-2.3f, 0, c.boxZ + 0.3f)));
    float lit = Brightness(PixelAt(Vec3(2.3f, 0, c.boxZ + 0.3f)));
    ASSERT_GT(lit, 60.0f);
    EXPECT_GE(shaded / lit, c.lowest) << "shadows " << c.shadows << ", box at z " << c.boxZ;
    EXPECT_LE(shaded / lit, c.highest) << "shadows " << c.shadows << ", box at z " << c.boxZ;
  }
}

TEST_F(RenderScreenshotTest, ShapesDrawInBatchesWhateverTheirNumber) {
  struct Case {
    int plainBoxes, spheres, texturedBoxes, capsules;
    int batches;
  };
  // A capsule is a cylinder and two half-sphere caps: two batches more, whatever the number of capsules.
  const std::vector<Case> cases = {
      {1, 0, 0, 0, 1}, {150, 0, 0, 0, 1}, {150, 40, 0, 0, 2}, {150, 40, 30, 0, 3}, {150, 40, 30, 20, 5}};
  int drawCallsWithOneBatch = -1;
  for (const Case& c : cases) {
    Reopen();
    if (IsSkipped()) return;
    std::string objects =
        R"({"name":"Cam","position":[0,10,-40],"rotation":[10,0,0],"components":[{"type":"Camera"}]})";
    auto add = [&](int count, int shape, const char* texture, const char* size, float x) {
      for (int i = 0; i < count; ++i)
        objects += R"(,{"name":"O","position":[)" + std::to_string(x + (i % 10) * 1.5f) + "," +
                   std::to_string((i / 10) * 1.5f) + R"(,0],"components":[{"type":"MeshRenderer","shape":)" +
                   std::to_string(shape) + R"(,"size":)" + size + R"(,"material":{"texture":")" + texture + R"("}}]})";
    };
    add(c.plainBoxes, 0, "", "[1,1,1]", -20);
    add(c.spheres, 2, "", "[1,1,1]", -5);
    add(c.texturedBoxes, 0, "checker", "[1,1,1]", 5);
    add(c.capsules, 3, "", "[0.5,2,0.5]", 20);
    Load(R"({"objects":[)" + objects + "]}");
    Draw();
    const auto& stats = renderer().stats();
    EXPECT_EQ(stats.batches, c.batches) << c.plainBoxes << " boxes";
    EXPECT_EQ(stats.instances, c.plainBoxes + c.spheres + c.texturedBoxes + 3 * c.capsules);
    if (c.batches == 1) {
      if (drawCallsWithOneBatch < 0) drawCallsWithOneBatch = stats.drawCalls;
      EXPECT_EQ(stats.drawCalls, drawCallsWithOneBatch) << "150 boxes cost the draws of one";
    }
  }
}

}  // namespace
