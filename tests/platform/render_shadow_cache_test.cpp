// The sun's shadows of models that stand still are kept from frame to frame: moved, hidden or brought back,
// a model's shadow goes with it at once, and a camera moving a little keeps the shadows where they were.
#include <string>

#include "platform/model.h"
#include "render_gl_fixture.h"
#include "support/flat_model.h"

namespace {

using engine::Vec3;

// The sun from the right (+x) and somewhat down, as in the screenshot test; a 2 m model cube on the ground.
constexpr const char* kShadowedYard = R"({"objects":[
    {"name":"Sun","rotation":[40,-90,0],"components":[{"type":"Light","intensity":1,"shadows":true}]},
    {"name":"Cam","position":[0,3,-8],"rotation":[15,0,0],"components":[{"type":"Camera"}]},
    {"name":"Ground","components":[{"type":"MeshRenderer","shape":5,"size":[80,1,80],"castShadows":false,
      "material":{"color":[0.3,0.7,0.3,1]}}]},
    {"name":"Cube","position":[0,1,0],"components":[{"type":"Model","model":"models/cube.gltf"}]}]})";

class RenderShadowCacheTest : public testing_support::GlSceneFixture {
 protected:
  void SetUp() override {
    GlSceneFixture::SetUp();
    if (IsSkipped()) return;
    testing_support::AddGreyCube("models/cube.gltf", 1.0f);
  }
  // The ground just left of where the cube stands at x, against the ground right of it (in the sun).
  float ShadeAt(float x) {
    Draw(2);
    float lit = Brightness(PixelAt(Vec3(x + 2.3f, 0, 0.3f)));
    EXPECT_GT(lit, 60.0f);
    return Brightness(PixelAt(Vec3(x - 2.3f, 0, 0.3f))) / lit;
  }
};

TEST_F(RenderShadowCacheTest, StillModelsShadowFollowsWhatHappensToIt) {
  auto roots = Load(kShadowedYard);
  ASSERT_EQ(roots.size(), 4u);
  engine::GameObject& cube = *roots[3];
  EXPECT_LT(ShadeAt(0), 0.7f) << "the shadow is drawn";
  EXPECT_LT(ShadeAt(0), 0.7f) << "and kept while nothing moves";

  cube.transform().setPosition(Vec3(-6, 1, 0));
  EXPECT_GT(ShadeAt(0), 0.95f) << "moved away, its old shadow is gone";
  EXPECT_LT(ShadeAt(-6), 0.7f) << "and it throws one where it is";

  cube.SetActive(false);
  EXPECT_GT(ShadeAt(-6), 0.95f) << "hidden, it throws none";
  cube.SetActive(true);
  cube.transform().setPosition(Vec3(0, 1, 0));
  EXPECT_LT(ShadeAt(0), 0.7f) << "back, so is its shadow";

  // A step of the camera keeps the far window where it is; the shadow stays under the cube.
  roots[1]->transform().setPosition(Vec3(0.5f, 3, -7.5f));
  EXPECT_LT(ShadeAt(0), 0.7f);
  EXPECT_GT(Brightness(PixelAt(Vec3(2.3f, 0, 0.3f))), 60.0f);
}

}  // namespace
