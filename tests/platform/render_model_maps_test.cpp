// A model material's pictures beyond its colour: the emissive picture paints the glow, and the
// metallic-roughness picture's green makes the rough factor smooth where it is dark.
#include <string>

#include "platform/model.h"
#include "render_gl_fixture.h"
#include "support/flat_model.h"

namespace {

using engine::Vec3;
using testing_support::Row;

// A square 2 m wide facing the camera 5 m in front of it; the sun shines from behind the camera, so the
// square's middle carries the sun's highlight when it is smooth. No ambient, no fog.
constexpr const char* kMappedModels = R"({"objects":[
    {"name":"Look","components":[{"type":"RenderSettings","fog":false,"ambientIntensity":0}]},
    {"name":"Sun","components":[{"type":"Light","intensity":0.5,"shadows":false}]},
    {"name":"Cam","position":[0,0,-5],"components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1],
      "fieldOfView":40}]},
    {"name":"Square","components":[{"type":"Model","model":"models/square.gltf"}]}]})";

class RenderModelMapsTest : public testing_support::GlSceneFixture {
 protected:
  void Show(engine::ModelMaterial material, std::vector<engine::ModelImage> images) {
    engine::ModelLibrary::Get().Add(
        "models/square.gltf", testing_support::FlatModel({Vec3(0, 0, -1)}, 1.0f, std::move(material), std::move(images)));
    Load(kMappedModels);
    Draw(2);
  }
  // Within the picture's left and right halves, clear of the filtering between them.
  Vec3 Left() const { return PixelAt(Vec3(-0.6f, 0, -1)); }
  Vec3 Right() const { return PixelAt(Vec3(0.6f, 0, -1)); }
};

TEST_F(RenderModelMapsTest, EmissivePicturePaintsTheGlow) {
  engine::ModelMaterial m;
  m.baseColor = engine::Vec4(0, 0, 0, 1);  // lit, it would be black: what shows is the glow alone
  m.emissive = Vec3(1.0f);
  m.emissiveTexture = 0;
  Show(m, {Row({{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 128, 255, 255}, {0, 128, 255, 255}})});
  Vec3 left = Left(), right = Right();
  EXPECT_GT(left.r, 230.0f);
  EXPECT_LT(left.g + left.b, 20.0f);
  EXPECT_LT(right.r, 20.0f);
  EXPECT_NEAR(right.g, 128.0f, 12.0f);
  EXPECT_GT(right.b, 230.0f);
}

TEST_F(RenderModelMapsTest, SurfacePictureSmoothsWhereItsGreenIsLow) {
  for (bool picture : {true, false}) {
    Reopen();
    if (IsSkipped()) return;
    engine::ModelMaterial m;
    m.baseColor = engine::Vec4(0.5f, 0.5f, 0.5f, 1);
    m.roughness = 1.0f;  // rough by its factor: only the picture can make it shine
    m.metallicRoughnessTexture = picture ? 0 : -1;
    Show(m, {Row({{0, 100, 0, 255}, {0, 100, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}})});
    Vec3 left = Left(), right = Right();
    ASSERT_GT(right.r, 40.0f) << "the sun lights the square";
    if (picture)
      EXPECT_GT(left.r, right.r + 40.0f) << "the smooth half carries the highlight";
    else
      EXPECT_NEAR(left.r, right.r, 4.0f) << "without the picture both halves are alike";
  }
}

}  // namespace
