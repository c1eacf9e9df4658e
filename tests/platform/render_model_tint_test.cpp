// A model with a see-through tint (a ghost): drawn over what is behind it in its tinted colour, by its
// alpha, and throwing no shadow.
#include <string>

#include "platform/model.h"
#include "render_model_fixture.h"

namespace {

using engine::Vec3;

class RenderModelTintTest : public testing_support::GlModelFixture {};

TEST_F(RenderModelTintTest, ASeeThroughModelBlendsItsTintedColourOverWhatIsBehind) {
  // Flat light, a black background, the leg 5 m ahead of the camera.
  auto roots = Load(R"({"objects":[
      {"name":"Look","components":[{"type":"RenderSettings","fog":false,"ambientIntensity":1,
        "skyColor":[1,1,1],"groundColor":[1,1,1]}]},
      {"name":"Cam","position":[0,1,-5],"components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1],
        "fieldOfView":40}]},
      {"name":"Leg","components":[{"type":"Model","model":"models/leg.gltf"}]}]})");
  ASSERT_EQ(roots.size(), 3u);
  auto& model = *roots[2]->GetComponent<engine::Model>();
  const Vec3 at(0, 0.5f, 0);
  Draw();
  const Vec3 solid = PixelAt(at);
  ASSERT_GT(solid.b, 200.0f) << "the blue suit";

  model.tint = engine::Vec4(1.0f, 1.0f, 1.0f, 0.5f);
  Draw();
  const Vec3 half = PixelAt(at);
  EXPECT_NEAR(half.r, solid.r * 0.5f, 12.0f);
  EXPECT_NEAR(half.b, solid.b * 0.5f, 12.0f);

  // The colour is multiplied in: no blue left, nothing drawn.
  model.tint = engine::Vec4(1.0f, 1.0f, 0.0f, 0.5f);
  Draw();
  EXPECT_LT(PixelAt(at).b, 8.0f);
  EXPECT_NEAR(PixelAt(at).r, half.r, 12.0f);
}

TEST_F(RenderModelTintTest, ASeeThroughModelThrowsNoShadow) {
  // The sun from +x and 40 degrees up; the leg turned to face it, so its shadow falls along -x.
  auto shadeLeftOfLeg = [this](const char* tint) {
    Reopen();
    Load(std::string(R"({"objects":[
        {"name":"Sun","rotation":[40,-90,0],"components":[{"type":"Light","intensity":1,"shadows":true}]},
        {"name":"Cam","position":[0,3,-8],"rotation":[15,0,0],"components":[{"type":"Camera"}]},
        {"name":"Ground","components":[{"type":"MeshRenderer","shape":5,"size":[80,1,80],"castShadows":false,
          "material":{"color":[0.3,0.7,0.3,1]}}]},
        {"name":"Leg","rotation":[0,90,0],"components":[{"type":"Model","model":"models/leg.gltf","tint":)") +
         tint + "}]}]}");
    Draw(2);
    return Brightness(PixelAt(Vec3(-1.0f, 0, 0))) / Brightness(PixelAt(Vec3(1.0f, 0, 0)));
  };
  const float solid = shadeLeftOfLeg("[1,1,1,1]");
  if (IsSkipped()) return;
  const float ghost = shadeLeftOfLeg("[1,1,1,0.4]");
  EXPECT_LT(solid, 0.8f) << "the solid leg's shadow";
  EXPECT_NEAR(ghost, 1.0f, 0.05f) << "the ghost's ground is lit as if it were not there";
}

}  // namespace
