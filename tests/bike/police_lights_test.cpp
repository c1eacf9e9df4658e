// The light bar: its first frame, the 12-step red/blue cycle on its lights and its model's glass, and
// switching it off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bike/police_lights.h"
#include "platform/model.h"
#include "support/scene_fixture.h"
#include "support/test_model.h"

namespace {

class PoliceLightsTest : public testing_support::SceneFixture {
 protected:
  // The bar's glass is the test model's two materials: "Glow" for red, "Suit" for blue.
  PoliceLights& Make() {
    std::string error;
    EXPECT_TRUE(testing_support::AddTestModel("models/leg.gltf", error)) << error;
    auto roots = Load(R"({"objects":[{"name":"Police","components":[
        {"type":"AudioSource","playOnAwake":false},
        {"type":"PoliceLights","policeAudioSource":"Police","policeAudioClips":["siren_wail","siren_yelp"],
         "RedLights":["Police/Red"],"BlueLights":["Police/Blue"],
         "lightBarModel":"Police/Body","redMaterial":"Glow","blueMaterial":"Suit"}],
        "children":[{"name":"Red","components":[{"type":"Light","lightType":1}]},
                    {"name":"Blue","components":[{"type":"Light","lightType":1}]},
                    {"name":"Body","components":[{"type":"Model","model":"models/leg.gltf"}]}]}]})");
    root_ = roots.at(0);
    model_ = root_->transform().Find("Body")->gameObject().GetComponent<engine::Model>();
    return *root_->GetComponent<PoliceLights>();
  }
  // A glass material is lit when it shows its own glow, dark when it is set to none.
  bool Glows(const char* material) {
    const engine::Vec3* glow = model_->EmissionOverride(model_->MaterialIndex(material));
    EXPECT_TRUE(!glow || *glow == engine::Vec3(0.0f));
    return glow == nullptr;
  }
  bool Lit(const char* name) {
    auto* light = root_->transform().Find(name)->gameObject().GetComponent<engine::Light>();
    return light->enabled() && light->intensity > 0.0f;
  }
  // 'R', 'B' or '.' for what the bar shows now.
  // The same for the glass, which must agree with the lights.
  char Shows() {
    char lights = Lit("Red") ? (Lit("Blue") ? '?' : 'R') : (Lit("Blue") ? 'B' : '.');
    char glass = Glows("Glow") ? (Glows("Suit") ? '?' : 'R') : (Glows("Suit") ? 'B' : '.');
    return lights == glass ? lights : '!';
  }
  engine::GameObject* root_ = nullptr;
  engine::Model* model_ = nullptr;
};

TEST_F(PoliceLightsTest, FirstFrameShowsRedAndTheCycleRunsTwelveSteps) {
  PoliceLights& bar = Make();
  Step();
  EXPECT_EQ(bar.lightNum, 1);  // timer 0 at the first frame: step 1 at once
  EXPECT_EQ(Shows(), 'R');
  auto* siren = root_->GetComponent<engine::AudioSource>();
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_FALSE(siren->mute);
  EXPECT_TRUE(siren->clip == engine::AudioClip::Find("siren_wail") || siren->clip == engine::AudioClip::Find("siren_yelp"));

  // Record what each step shows, two full cycles, one letter per step.
  std::string seen(1, Shows());
  int last = bar.lightNum;
  for (int frame = 0; frame < 2000 && seen.size() < 24; ++frame) {
    Step();
    if (bar.lightNum != last) {
      EXPECT_EQ(bar.lightNum, last == 12 ? 1 : last + 1);
      last = bar.lightNum;
      seen += Shows();
    }
  }
  EXPECT_EQ(seen, "R.R.B.B.....R.R.B.B.....");
}

TEST_F(PoliceLightsTest, SwitchedOffTheBarIsDarkAndTheSirenPlaysMuted) {
  PoliceLights& bar = Make();
  Step();
  bar.activeLight = false;
  Step();
  EXPECT_EQ(Shows(), '.');
  auto* siren = root_->GetComponent<engine::AudioSource>();
  EXPECT_TRUE(siren->mute);
  EXPECT_TRUE(siren->isPlaying());
  bar.activeLight = true;
  // Five steps on (at 20 a second) the bar is in its blue phase and the siren is heard again.
  int from = bar.lightNum;
  while (bar.lightNum != 5) Step();
  EXPECT_EQ(Shows(), 'B');
  EXPECT_FALSE(siren->mute);
  EXPECT_NE(from, 5);
}

}  // namespace
