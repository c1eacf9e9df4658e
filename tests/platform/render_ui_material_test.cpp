// UI pictures drawn through their material's effect shader: the shader gets the picture's own coordinates
// and colour, the pictures after it draw plainly again, a shader that is missing leaves the picture plain,
// and the shine sweep brightens the band it has reached.
#include <string>

#include "effects/shining.h"
#include "platform/ui.h"
#include "render_gl_fixture.h"

namespace {

using engine::Vec3;

// The left half of the picture in the material's _Tint, the right half as the picture is.
constexpr const char* kSplitShader = R"(uniform vec4 _Tint;
#ifndef PICTURE
#define PICTURE texture(_MainTex, uv)
#endif
#pass
void main() {
  vec4 picture = PICTURE;
  fragColor = uv.x < 0.5 ? vec4(_Tint.rgb, picture.a) : picture;
}
)";

// Three pictures in a row across the middle of the screen, on a black camera image.
std::string Scene(const std::string& middle) {
  auto picture = [](const char* name, float from, float to, const char* color, const std::string& extra) {
    return std::string(R"({"name":")") + name + R"(","components":[{"type":"RectTransform","anchorMin":[)" +
           std::to_string(from) + R"(,0.25],"anchorMax":[)" + std::to_string(to) +
           R"(,0.75],"sizeDelta":[0,0]},{"type":"Image","sprite":"","color":)" + color + extra + "}";
  };
  return R"({"objects":[{"name":"Cam","components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1]}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[)" +
         picture("Left", 0.0f, 0.3f, "[1,0,0,1]", "}]") + "," + picture("Middle", 0.35f, 0.65f, "[0,1,0,1]", middle) +
         "," + picture("Right", 0.7f, 1.0f, "[1,0,0,1]", "}]") + "]}]}";
}

class RenderUiMaterialTest : public testing_support::GlSceneFixture {
 protected:
  static bool Near(const Vec3& pixel, const Vec3& expected) { return glm::length(pixel - expected) < 12.0f; }
  // Pixels of the middle picture's left and right halves, and of the pictures beside it.
  Vec3 MiddleLeft() const { return Pixel(130, 90); }
  Vec3 MiddleRight() const { return Pixel(190, 90); }
};

TEST_F(RenderUiMaterialTest, APictureDrawsThroughItsShaderAndThePicturesAfterItDrawPlainly) {
  engine::Shader::AddSource("test_ui_split", kSplitShader);
  Load(Scene(R"(,"material":{"shader":"test_ui_split"}}])"));
  auto* middle = engine::GameObject::Find("Canvas/Middle")->GetComponent<engine::Image>();
  middle->material.SetVector("_Tint", engine::Vec4(0, 0, 1, 1));
  Draw(2);
  EXPECT_TRUE(Near(MiddleLeft(), Vec3(0, 0, 255))) << "the shader's half";
  EXPECT_TRUE(Near(MiddleRight(), Vec3(0, 255, 0))) << "the picture's own colour reaches the shader";
  EXPECT_TRUE(Near(Pixel(50, 90), Vec3(255, 0, 0)));
  EXPECT_TRUE(Near(Pixel(270, 90), Vec3(255, 0, 0))) << "ImGui's own drawing is back after the picture";
  EXPECT_TRUE(Near(Pixel(160, 30), Vec3(0, 0, 0))) << "nothing outside the picture";

  // A shader nobody has: the picture draws as it is.
  middle->material.shader = "no_such_ui_shader";
  Draw();
  EXPECT_TRUE(Near(MiddleLeft(), Vec3(0, 255, 0)));
  EXPECT_TRUE(Near(Pixel(270, 90), Vec3(255, 0, 0)));
}

TEST_F(RenderUiMaterialTest, TheShineBandBrightensWhereTheSweepHasReached) {
  Load(Scene(R"(},{"type":"Shining","width":0.3,"shiningTime":1.0}])"));
  auto* shine = engine::GameObject::Find("Canvas/Middle")->GetComponent<Shining>();
  ASSERT_NE(shine, nullptr);
  StepSeconds(0.5);  // the band's centre halfway across
  Draw();
  Vec3 centre = Pixel(160, 90), edge = Pixel(116, 90);
  EXPECT_TRUE(Near(edge, Vec3(0, 255, 0))) << "the band has not reached the left edge's row";
  EXPECT_GT(centre.r, 100.0f) << "the band adds white to the green picture";
  EXPECT_GT(centre.b, 100.0f);
  // Between sweeps the band is gone.
  for (int frame = 0; frame < 120 && shine->target()->GetFloat(engine::Shader::PropertyToID("_Width")) != 0.0f; ++frame) Step();
  Draw();
  EXPECT_TRUE(Near(Pixel(160, 90), Vec3(0, 255, 0)));
}

}  // namespace
