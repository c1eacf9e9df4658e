// What the passes add to a picture: run-time meshes with vertex colours (uploaded again when they change,
// refused when their arrays do not fit), glowing particles, point lights and fog.
#include <algorithm>
#include <string>
#include <vector>

#include "render_gl_fixture.h"

namespace {

using engine::Vec3;
using engine::Vec4;

// Full white ambient light and no fog: a surface shows exactly its colour.
constexpr const char* kBlackBackdrop = R"({"name":"Cam","components":[
    {"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1]}]})";

class RenderPassesTest : public testing_support::GlSceneFixture {};

// One mesh goes through four states in turn: green, blue, broken, and still broken two frames on.
// Each step changes the mesh the last one left, so their order matters.
TEST_F(RenderPassesTest, RunTimeMeshShowsItsVertexColoursAndFollowsChanges) {
  auto roots = Load(std::string(R"({"objects":[)") + kFlatLight + "," + kBlackBackdrop + R"(,
      {"name":"Marks","position":[0,0,5],"components":[{"type":"MeshFilter"},{"type":"MeshRenderer"}]}]})");
  // Roots come in the order of the JSON: the flat light is 0, the camera 1, the marks 2.
  engine::GameObject* marks = roots.at(2);
  auto mesh = std::make_shared<engine::Mesh>();
  // The filter and the test share this mesh, so whatever is set through the local pointer later
  // reaches the one being drawn.
  marks->GetComponent<engine::MeshFilter>()->mesh = mesh;
  std::vector<Vec3> vertices = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(-1, 1, 0), Vec3(1, 1, 0)};
  std::vector<Vec3> normals(4, Vec3(0, 0, -1));
  // Two triangles over the shared edge 1-2, both clockwise as seen from the camera at -z, the side
  // the normals point to.
  std::vector<int> triangles = {0, 2, 1, 2, 3, 1};
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetTriangles(triangles);
  mesh->SetColors(std::vector<Vec4>(4, Vec4(0, 1, 0, 1)));
  Draw();
  Vec3 centre = Pixel(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(centre.g, 255.0f, 3.0f);
  EXPECT_LT(centre.r + centre.b, 6.0f);
  EXPECT_LT(Brightness(Pixel(2, 2)), 3.0f) << "only the quad is drawn";

  // Nothing but the colours is set here; the vertices and triangles stay as they were, so a colour
  // change alone has to bring about the new upload.
  mesh->SetColors(std::vector<Vec4>(4, Vec4(0, 0, 1, 1)));
  Draw();
  EXPECT_NEAR(Pixel(kWidth / 2, kHeight / 2).b, 255.0f, 3.0f) << "a changed mesh is uploaded again";

  // Index 9 points past the four vertices, whose valid indices are 0 to 3.
  std::vector<int> broken = {0, 2, 9};
  mesh->SetTriangles(broken);
  Draw();
  EXPECT_LT(Brightness(Pixel(kWidth / 2, kHeight / 2)), 3.0f) << "a mesh whose arrays do not fit is not drawn";
  int reports = 0;
  // Each matching line adds 1. The log is not cleared between the two counts, so the later one
  // includes the first report, and 1 both times means the two extra frames added none.
  for (const auto& line : device().logLines) reports += line.find("run-time mesh") != std::string::npos;
  Draw(2);
  int reportsLater = 0;
  for (const auto& line : device().logLines) reportsLater += line.find("run-time mesh") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(reportsLater, 1) << "said once, not every frame";
}

TEST_F(RenderPassesTest, TransparentRunTimeMeshBlendsByVertexAlpha) {
  auto roots = Load(std::string(R"({"objects":[)") + kFlatLight + R"(,
      {"name":"Cam","components":[{"type":"Camera","clearFlags":1,"backgroundColor":[1,1,1,1]}]},
      {"name":"Marks","position":[0,0,5],"components":[{"type":"MeshFilter"},
        {"type":"MeshRenderer","material":{"transparent":true}}]}]})");
  auto mesh = std::make_shared<engine::Mesh>();
  roots.at(2)->GetComponent<engine::MeshFilter>()->mesh = mesh;
  std::vector<Vec3> vertices = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(-1, 1, 0), Vec3(1, 1, 0)};
  std::vector<int> triangles = {0, 2, 1, 2, 3, 1};
  // No normals are given, and the mesh must draw all the same.
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  mesh->SetColors(std::vector<Vec4>(4, Vec4(0, 0, 0, 0.5f)));  // half-dark, as a skid mark is
  Draw();
  // Black at alpha 0.5 leaves half of the white background: 255 * 0.5 = 127.5.
  EXPECT_NEAR(Pixel(kWidth / 2, kHeight / 2).r, 128.0f, 3.0f);
}

TEST_F(RenderPassesTest, GlowingParticlesLightUpTheirPatch) {
  auto roots = Load(std::string(R"({"objects":[)") + kBlackBackdrop + R"(,
      {"name":"Sparks","position":[0,0,4],"components":[{"type":"ParticleSystem","additive":true,
        "emissionRate":0,"startSpeed":0,"startSize":2,"startLifetime":10,"startColor":[1,0.5,0.1,1]}]}]})");
  // With an emission rate of 0, these three are all the particles there are. Speed 0 keeps them in
  // the middle of the picture, and a lifetime of 10 s keeps them alive for the frame drawn.
  roots.at(1)->GetComponent<engine::ParticleSystem>()->Emit(3);
  Draw();
  Vec3 centre = Pixel(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 200.0f);
  // Red may clip at 255 where the particles add up, so the colour is judged by the ratio of the
  // channels and not by exact values.
  EXPECT_GT(centre.r, centre.b * 2.0f) << "in the particles' colour";
  EXPECT_LT(Brightness(Pixel(2, 2)), 3.0f);
  EXPECT_GT(renderer().stats().particles, 0);
}

TEST_F(RenderPassesTest, PointLightBrightensOnlyWhatIsInItsRange) {
  struct Case {
    const char* light;
    bool brighter;
    int shading;  // lights the frame shades with
  };
  // The lamp hangs 1.5 m over the floor's centre, turned 90 degrees about x to point down, which
  // matters to the spot light alone.
  const std::vector<Case> cases = {
      {R"({"type":"Light","lightType":1,"intensity":3,"range":3,"color":[1,1,1]})", true, 1},
      {R"({"type":"Light","lightType":1,"intensity":0,"range":3})", false, 0},
      {R"({"type":"Light","lightType":2,"intensity":3,"range":6,"spotAngle":40})", true, 1},  // pointing down at it
      // A brake light fading out: too dim to move a pixel, so not worth its shading.
      {R"({"type":"Light","lightType":1,"intensity":0.000002,"range":3,"color":[1,0.1,0.1]})", false, 0},
  };
  for (const Case& c : cases) {
    Reopen();
    // A skip raised inside a helper returns from that helper only, so the loop has to look for it
    // and leave the test itself.
    if (IsSkipped()) return;
    Load(std::string(R"({"objects":[)") + R"({"name":"Cam","position":[0,6,-6],"rotation":[45,0,0],
        "components":[{"type":"Camera","clearFlags":1}]},
        {"name":"Floor","components":[{"type":"MeshRenderer","shape":5,"size":[40,1,40],"material":{"color":[0.5,0.5,0.5,1]}}]},
        {"name":"Lamp","position":[0,1.5,0],"rotation":[90,0,0],"components":[)" +
         c.light + "]}]}");
    Draw();
    float under = Brightness(PixelAt(Vec3(0, 0, 0)));
    // This point is sqrt(5 * 5 + 1.5 * 1.5) = 5.2 m from the lamp, out of the point lights' 3 m
    // range. The spot light reaches 6 m, but the point lies 73 degrees off its axis, well outside
    // the 40 degree cone.
    float away = Brightness(PixelAt(Vec3(5, 0, 0)));
    if (c.brighter) {
      EXPECT_GT(under, away + 60.0f) << c.light;
    } else {
      EXPECT_NEAR(under, away, 6.0f) << c.light;
    }
    EXPECT_EQ(renderer().stats().lights, c.shading) << c.light;
  }
}

// The slab is turned 17 degrees, so its edges run aslant to the pixel rows, where a gap between
// tiles would let the black background through.
TEST_F(RenderPassesTest, LargeFlatShapesDrawWithoutCracks) {
  // Big planes and boxes are drawn in tiles; seen from above against black, not one pixel between them shows.
  Load(std::string(R"({"objects":[)") + kFlatLight + R"(,
      {"name":"Cam","position":[0.3,40,0.7],"rotation":[90,0,0],"components":[{"type":"Camera","clearFlags":1,
        "backgroundColor":[0,0,0,1]}]},
      {"name":"Field","components":[{"type":"MeshRenderer","shape":5,"size":[300,1,300],"material":{"color":[1,1,1,1]}}]},
      {"name":"Slab","position":[0,1,0],"rotation":[0,17,0],"components":[{"type":"MeshRenderer","size":[70,0.5,9],
        "material":{"color":[0.5,0.5,0.5,1]}}]}]})");
  Draw();
  int dark = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) dark += Brightness(Pixel(x, y)) < 100.0f;
  EXPECT_EQ(dark, 0);
  // Two shapes drawn whole would make two instances. Without this check the test would also pass
  // if nothing were tiled.
  EXPECT_GT(renderer().stats().instances, 2) << "they were cut into tiles";
}

TEST_F(RenderPassesTest, GroundUnderALightIsCutFinerWithoutSeams) {
  // A field under a point light is drawn in smaller tiles; with a light too faint to see, the picture must be
  // the same as without it, to the pixel: no cracks, and the texture runs on across the finer tiles.
  auto scene = [](const std::string& light) {
    // The extra light goes in just before the closing bracket, so a non-empty string has to begin
    // with its own comma.
    return std::string(R"({"objects":[)") + kFlatLight + R"(,
        {"name":"Cam","position":[0.3,30,0.7],"rotation":[90,0,0],"components":[{"type":"Camera","clearFlags":1,
          "backgroundColor":[0,0,0,1]}]},
        {"name":"Field","rotation":[0,17,0],"components":[{"type":"MeshRenderer","shape":5,"size":[200,1,200],
          "material":{"color":[1,1,1,1],"texture":"checker"}}]})" +
           light + "]}";
  };
  Load(scene(""));
  Draw();
  std::vector<Vec3> plain;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) plain.push_back(Pixel(x, y));
  // Copied out now, as the renderer's figures will be those of the second scene by the time they
  // are compared.
  int plainInstances = renderer().stats().instances;

  Reopen();
  if (IsSkipped()) return;
  Load(scene(R"(,{"name":"Faint","position":[2,1,-3],"components":[{"type":"Light","lightType":1,"intensity":0.002,
      "range":12}]})"));
  Draw();
  // Shows that the faint light did change the tiling; otherwise the two pictures would match
  // without proving anything about seams.
  EXPECT_GT(renderer().stats().instances, plainInstances) << "the lit part was cut finer";
  float worst = 0.0f;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The first picture was stored row by row, so pixel (x, y) is at y * kWidth + x.
      Vec3 d = glm::abs(Pixel(x, y) - plain[static_cast<size_t>(y * kWidth + x)]);
      worst = std::max({worst, d.r, d.g, d.b});
    }
  // The largest difference in any channel of any pixel counts, so one cracked pixel fails the
  // test; 3 of 255 levels leave room for the light's own faint glow.
  EXPECT_LE(worst, 3.0f);
}

TEST_F(RenderPassesTest, FogFadesFarThingsIntoTheHorizon) {
  Load(R"({"objects":[
      {"name":"Look","components":[{"type":"RenderSettings","fogDensity":0.02,"horizonColor":[0.8,0.8,0.8]}]},
      {"name":"Cam","components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1],"farClipPlane":2000}]},
      {"name":"Near","position":[-1,0,6],"components":[{"type":"MeshRenderer","material":{"color":[0,0,0,1]}}]},
      {"name":"Far","position":[0,0,400],"scale":[60,60,1],"components":[{"type":"MeshRenderer","material":{"color":[0,0,0,1]}}]}]})");
  Draw();
  // Both points lie on the front faces: the near box, 1 m deep at z 6, begins at 5.5, and the far
  // one at 399.5.
  Vec3 nearPixel = PixelAt(Vec3(-1, 0, 5.5f));
  Vec3 farPixel = PixelAt(Vec3(10, 10, 399.5f));
  EXPECT_LT(Brightness(nearPixel), 0.2f * Brightness(farPixel)) << "a black box close by stays dark";
  // The horizon colour 0.8 is 0.8 * 255 = 204 on screen. The box itself is black, so this
  // brightness comes from the fog.
  EXPECT_NEAR(farPixel.r, 204.0f, 4.0f) << "far off it is all haze";
}

}  // namespace
