// Edge smoothing: a slanted edge between two flat colours shows only those two colours when drawn plainly,
// and steps between them with each way of smoothing.
#include <set>
#include <string>

#include "render_gl_fixture.h"

namespace {

using engine::gl::AntiAliasing;

class RenderAntiAliasingTest : public testing_support::GlSceneFixture {};

TEST_F(RenderAntiAliasingTest, ASlantedEdgeGetsInBetweenShadesOnlyWhenSmoothed) {
  // A white box turned 20 degrees in front of a black backdrop, lit evenly and without fog.
  Load(R"({"objects":[
      {"name":"Look","components":[{"type":"RenderSettings","fog":false,"ambientIntensity":1,
        "skyColor":[1,1,1],"groundColor":[1,1,1]}]},
      {"name":"Cam","components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1]}]},
      {"name":"Box","position":[0,0,4],"rotation":[0,0,20],"components":[
        {"type":"MeshRenderer","shape":0,"size":[1.5,1.5,0.1],"castShadows":false}]}]})");
  auto shadesAcrossTheEdge = [this] {
    std::set<int> shades;
    for (int y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int r = static_cast<int>(Pixel(x, y).r);
        if (r > 25 && r < 230) shades.insert(r / 16);
      }
    return shades.size();
  };
  Draw();
  EXPECT_EQ(shadesAcrossTheEdge(), 0u) << "drawn plainly, every pixel is box or backdrop";
  for (AntiAliasing mode : {AntiAliasing::Fxaa, AntiAliasing::Msaa4}) {
    renderer().SetAntiAliasing(mode);
    Draw();
    EXPECT_GE(shadesAcrossTheEdge(), 3u) << "mode " << static_cast<int>(mode);  // four samples: a quarter, half, three quarters
  }
}

}  // namespace
