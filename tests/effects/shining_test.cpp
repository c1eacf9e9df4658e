// The shine sweep on the game clock: the band's width and position over one sweep, the reset between
// sweeps, and nothing at all on an object without a picture.
#include <gtest/gtest.h>

#include "effects/shining.h"
#include "support/scene_fixture.h"

namespace {

float Prop(Shining& s, const char* name) { return s.target()->GetFloat(engine::Shader::PropertyToID(name)); }

class ShiningTest : public testing_support::SceneFixture {};

TEST_F(ShiningTest, TheBandSweepsAcrossInShiningTimeThenStartsAgain) {
  auto roots = Load(R"({"objects":[{"name":"Logo","components":[{"type":"Image"},
      {"type":"Shining","width":0.4,"shiningTime":1.0}]}]})");
  Shining& shine = *roots.at(0)->GetComponent<Shining>();
  Step();
  EXPECT_FLOAT_EQ(Prop(shine, "_Width"), 0.4f);
  StepSeconds(0.5);
  EXPECT_NEAR(Prop(shine, "_TimeController"), 0.5f, 0.03f);
  // Past the end of the sweep the band goes away for a frame, then a new sweep starts from 0.
  int frames = 0;
  while (Prop(shine, "_Width") != 0.0f && frames++ < 120) Step();
  ASSERT_LT(frames, 120) << "the sweep never ended";
  EXPECT_FLOAT_EQ(Prop(shine, "_TimeController"), 1.0f);
  Step();
  EXPECT_FLOAT_EQ(Prop(shine, "_Width"), 0.4f);
  EXPECT_FLOAT_EQ(Prop(shine, "_TimeController"), 0.0f);
  // Becoming active again starts from the beginning.
  StepSeconds(0.3);
  roots.at(0)->SetActive(false);
  roots.at(0)->SetActive(true);
  EXPECT_FLOAT_EQ(shine.t(), 0.0f);
}

TEST_F(ShiningTest, WithoutAPictureNothingIsDriven) {
  auto roots = Load(R"({"objects":[{"name":"Empty","components":[{"type":"Shining"}]}]})");
  Shining& shine = *roots.at(0)->GetComponent<Shining>();
  StepSeconds(1.0);
  EXPECT_EQ(shine.target(), nullptr);
  EXPECT_FLOAT_EQ(shine.t(), 0.0f);
}

}  // namespace
