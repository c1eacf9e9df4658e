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

// With the edge filter on, an effect pass marked as an overlay of a texture is laid on by the filter's own
// pass when its camera draws last: the picture is the same as drawing it, one full-screen draw fewer. The
// overlay here is a plain colour at the material's alpha, so the filter leaves it as it is.
constexpr const char* kOverlayShader = R"(
uniform float _Amount;
#pass
void main() { fragColor = vec4(1.0 - texture(_MainTex, uv).rgb, _Amount); }
#pass overlay _Small
uniform sampler2D _Small;
void main() {
  vec4 over = texture(_Small, uv);
  fragColor = vec4(mix(texture(_MainTex, uv).rgb, over.rgb, over.a), 1.0);
}
)";

// Blits twice into the frame: the second pass reads what the first (an overlay) left there.
class TwiceInverter : public Inverter {
 public:
  void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override {
    Inverter::OnRenderImage(source, destination);
    engine::Graphics::Blit(destination, destination, material, 0);
  }
};

TEST_F(RenderImageEffectTest, OverlayPassIsFoldedIntoTheEdgeFilter) {
  struct Case {
    float amount;
    bool secondCamera;  // another camera draws after this one: nothing may be held back for the filter
    bool twice;         // the effect reads the frame again after the overlay
    Vec3 expected;
    int drawsFewer;  // than the same frame with pass 1 unmarked
  };
  std::string plain = kOverlayShader;
  plain.replace(plain.find("#pass overlay _Small"), 20, "#pass");
  const Case cases[] = {
      {1.0f, false, false, Vec3(204, 153, 102), 1},
      {0.5f, false, false, Vec3(128, 128, 128), 1},
      {0.0f, false, false, Vec3(51, 102, 153), 1},
      {1.0f, true, false, Vec3(204, 153, 102), 0},
      // The overlay is drawn after all before the second pass reads it: inverted twice.
      {1.0f, false, true, Vec3(51, 102, 153), 0},
  };
  auto drawCase = [&](const char* shader, const Case& c, int& draws) {
    Reopen();
    if (IsSkipped()) return Vec3(-1.0f);
    renderer().SetAntiAliasing(engine::gl::AntiAliasing::Fxaa);
    engine::Shader::AddSource("TestOverlayMarked", kOverlayShader);
    engine::Shader::AddSource("TestOverlayPlain", plain);
    auto roots = Load(R"({"objects":[{"name":"Cam","components":[
        {"type":"Camera","clearFlags":1,"backgroundColor":[0.2,0.4,0.6,1]}]}]})");
    Inverter& effect = c.twice ? roots.at(0)->AddComponent<TwiceInverter>() : roots.at(0)->AddComponent<Inverter>();
    effect.material.shader = shader;
    effect.material.SetFloat("_Amount", c.amount);
    if (c.secondCamera) {
      // Draws later, keeps the picture and sees no layer: it only adds its (empty) frame on top.
      auto more = Load(R"({"objects":[{"name":"Later","components":[
          {"type":"Camera","clearFlags":3,"depth":1,"cullingMask":0}]}]})");
      (void)more;
    }
    Draw(3);
    draws = renderer().stats().drawCalls;
    EXPECT_EQ(effect.calls, 3);
    return Pixel(kWidth / 2, kHeight / 2);
  };
  for (const Case& c : cases) {
    int folded = 0, drawn = 0;
    Vec3 p = drawCase("TestOverlayMarked", c, folded);
    if (IsSkipped()) return;
    Vec3 q = drawCase("TestOverlayPlain", c, drawn);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p[k], c.expected[k], 2.0f) << "amount " << c.amount << " channel " << k;
      EXPECT_NEAR(q[k], c.expected[k], 2.0f) << "unmarked, amount " << c.amount << " channel " << k;
    }
    EXPECT_EQ(drawn - folded, c.drawsFewer) << "amount " << c.amount << " second camera " << c.secondCamera;
  }
}

}  // namespace
