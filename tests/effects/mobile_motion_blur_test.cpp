// The motion blur's bookkeeping headless: fade by the bike's travel per frame, the two warm-up frames after
// switching on, and the values the material receives one frame late.
#include <gtest/gtest.h>

#include "effects/mobile_motion_blur.h"
#include "support/scene_fixture.h"

namespace {

class MobileMotionBlurTest : public testing_support::SceneFixture {
 protected:
  MobileMotionBlur& Make() {
    auto roots = Load(R"({"objects":[
        {"name":"Bike","tag":"Player","components":[{"type":"Rigidbody","isKinematic":true,"useGravity":false}]},
        {"name":"Cam","components":[{"type":"Camera"},{"type":"MobileMotionBlur","motionBlurMaterial":{"shader":"motion_blur"}}]}]})");
    bike_ = roots.at(0)->GetComponent<engine::Rigidbody>();
    return *roots.at(1)->GetComponent<MobileMotionBlur>();
  }
  void MoveBike(float by) {
    bike_->setPosition(bike_->position() + engine::Vec3(by, 0, 0));
    bike_->transform().setPosition(bike_->position());
  }
  float MaterialFloat(MobileMotionBlur& blur, const char* name) {
    return blur.motionBlurMaterial.GetFloat(engine::Shader::PropertyToID(name));
  }
  engine::Rigidbody* bike_ = nullptr;
};

TEST_F(MobileMotionBlurTest, FadeFollowsTravelPerFrameAndTheMaterialGetsItOneFrameLate) {
  MobileMotionBlur& blur = Make();
  Step();
  EXPECT_EQ(blur.blurTextureSize, glm::ivec2(engine::Screen::width() / 4, engine::Screen::height() / 4));
  // Ten units a frame: fade closes 30% of its gap to 1 each frame.
  float fade = blur.fade;
  for (int i = 0; i < 20; ++i) {
    MoveBike(10.0f);
    Step();
    float expected = fade + (1.0f - fade) * 0.3f;
    EXPECT_NEAR(blur.fade, expected, 1e-4f) << i;
    EXPECT_NEAR(MaterialFloat(blur, "_Fade"), fade, 1e-5f) << i;  // the previous frame's value
    fade = blur.fade;
  }
  EXPECT_GT(blur.fade, 0.99f);
  EXPECT_LT(blur.distance, 0.01f);
  EXPECT_NEAR(MaterialFloat(blur, "_Distance"), 1.0f - blur.distance, 0.01f);
  // Standing still: fade keeps 70% of itself each frame.
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_NEAR(blur.fade, fade * 0.7f, 1e-5f) << i;
    fade = blur.fade;
  }
  // Half the full-strength travel aims at half strength.
  for (int i = 0; i < 60; ++i) {
    MoveBike(5.0f);
    Step();
  }
  EXPECT_NEAR(blur.fade, 0.5f, 1e-3f);
}

TEST_F(MobileMotionBlurTest, TwoFramesAfterSwitchingOnPassWithoutTheBlur) {
  MobileMotionBlur& blur = Make();
  Step(5);
  EXPECT_TRUE(blur.shouldRender);
  blur.SetEnabled(false);
  blur.shouldRender = false;  // consumed by the image pass, which does not run headless
  Step();
  blur.SetEnabled(true);
  EXPECT_EQ(blur.stepFromEnabled, 0);
  Step();
  EXPECT_FALSE(blur.shouldRender);
  Step();
  EXPECT_FALSE(blur.shouldRender);
  Step();
  EXPECT_TRUE(blur.shouldRender);
  EXPECT_EQ(blur.stepFromEnabled, 3);
}

TEST_F(MobileMotionBlurTest, SetFadeMapsToTheDistanceRange) {
  MobileMotionBlur& blur = Make();
  blur.SetFade(1.0f);
  EXPECT_FLOAT_EQ(blur.fade, 1.0f);
  EXPECT_FLOAT_EQ(blur.distance, 0.065f);
  blur.SetFade(0.5f);
  EXPECT_FLOAT_EQ(blur.distance, 0.0325f);
}

}  // namespace
