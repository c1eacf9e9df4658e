// The image-effect hook: an effect on the camera gets the camera's picture once a frame, takes a small
// temporary target, runs pass 0 of a two-pass shader into it and composes through pass 1 with material
// values set by name; the result is what the screen shows.
#include <string>

#include "platform/component_registry.h"
#include "render_gl_fixture.h"

namespace {

using engine::Vec3;

constexpr const char* kShader = R"(
uniform float _Amount;
#pass
void main() { fragColor = vec4(1.0 - texture(_MainTex, uv).rgb, 1.0); }
#pass
uniform sampler2D _Small;
void main() { fragColor = mix(texture(_MainTex, uv), texture(_Small, uv), _Amount); }
)";

class Inverter : public engine::ImageEffect {
 public:
  engine::Material material;
  int calls = 0;
  int sourceWidth = 0;
  bool gotTemporary = false;
  void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override {
    ++calls;
    sourceWidth = source.width();
    engine::RenderTexture* small = engine::RenderTexture::GetTemporary(source.width() / 4, source.height() / 4);
    gotTemporary = small != nullptr;
    if (!small) return;
    engine::Graphics::Blit(source, *small, material, 0);
    material.SetTexture("_Small", small);
    engine::Graphics::Blit(source, destination, material, 1);
    engine::RenderTexture::ReleaseTemporary(small);
  }
};

class RenderImageEffectTest : public testing_support::GlSceneFixture {
 protected:
  Inverter& MakeInverter(float amount) {
    engine::Shader::AddSource("TestInverter", kShader);
    // A plain backdrop: (0.2, 0.4, 0.6) is (51, 102, 153) on screen, (204, 153, 102) inverted.
    auto roots = Load(R"({"objects":[{"name":"Cam","components":[
        {"type":"Camera","clearFlags":1,"backgroundColor":[0.2,0.4,0.6,1]}]}]})");
    auto& effect = roots.at(0)->AddComponent<Inverter>();
    effect.material.shader = "TestInverter";
    effect.material.SetFloat("_Amount", amount);
    return effect;
  }
};

TEST_F(RenderImageEffectTest, EffectRewritesTheCamerasPicture) {
  struct Case {
    float amount;
    Vec3 expected;
  };
  for (const Case& c :
       {Case{1.0f, Vec3(204, 153, 102)}, Case{0.0f, Vec3(51, 102, 153)}, Case{0.5f, Vec3(128, 128, 128)}}) {
    Reopen();
    if (IsSkipped()) return;
    Inverter& effect = MakeInverter(c.amount);
    Draw(3);
    EXPECT_EQ(effect.calls, 3) << "once per drawn frame";
    EXPECT_EQ(effect.sourceWidth, kWidth);
    EXPECT_TRUE(effect.gotTemporary);
    Vec3 p = Pixel(kWidth / 2, kHeight / 2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected[k], 2.0f) << "amount " << c.amount << " channel " << k;
  }
}

TEST_F(RenderImageEffectTest, SwitchedOffEffectLeavesThePictureAlone) {
  Inverter& effect = MakeInverter(1.0f);
  effect.setEnabled(false);
  Draw();
  EXPECT_EQ(effect.calls, 0);
  EXPECT_NEAR(Pixel(10, 10).b, 153.0f, 2.0f);
}

TEST_F(RenderImageEffectTest, MissingShaderCopiesPlainlyAndSaysSo) {
  Inverter& effect = MakeInverter(1.0f);
  effect.material.shader = "NoSuchShader";
  Draw();
  EXPECT_NEAR(Pixel(10, 10).b, 153.0f, 2.0f);
  bool logged = false;
  for (const auto& line : device().logLines) logged = logged || line.find("NoSuchShader") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
