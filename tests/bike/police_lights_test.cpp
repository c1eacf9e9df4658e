// The light bar: its first frame, the 12-step red/blue cycle, and switching it off.
#include <gtest/gtest.h>

#include <string>

#include "bike/police_lights.h"
#include "support/scene_fixture.h"

namespace {

class PoliceLightsTest : public testing_support::SceneFixture {
 protected:
  PoliceLights& Make() {
    auto roots = Load(R"({"objects":[{"name":"Police","components":[
        {"type":"AudioSource","playOnAwake":false},
        {"type":"PoliceLights","policeAudioSource":"Police","policeAudioClips":["siren_wail","siren_yelp"],
         "RedLights":["Police/Red"],"BlueLights":["Police/Blue"]}],
        "children":[{"name":"Red","components":[{"type":"Light","lightType":1}]},
                    {"name":"Blue","components":[{"type":"Light","lightType":1}]}]}]})");
    root_ = roots.at(0);
    return *root_->GetComponent<PoliceLights>();
  }
  bool Lit(const char* name) {
    auto* light = root_->transform().Find(name)->gameObject().GetComponent<engine::Light>();
    return light->enabled() && light->intensity > 0.0f;
  }
  // 'R', 'B' or '.' for what the bar shows now.
  char Shows() { return Lit("Red") ? (Lit("Blue") ? '?' : 'R') : (Lit("Blue") ? 'B' : '.'); }
  engine::GameObject* root_ = nullptr;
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
