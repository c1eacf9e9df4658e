// The motion-blur shader on the real renderer: a bright post near the picture's edge smears outwards while
// the bike travels fast, stays crisp while it stands, and is left alone in the two warm-up frames.
#include <gtest/gtest.h>

#include "../platform/render_gl_fixture.h"
#include "effects/mobile_motion_blur.h"

namespace {

using engine::Vec3;

class MotionBlurRenderTest : public testing_support::GlSceneFixture {
 protected:
  void Make() {
    Load(R"({"objects":[
        {"name":"Bike","tag":"Player","components":[{"type":"Rigidbody","isKinematic":true,"useGravity":false}]},
        {"name":"Cam","components":[{"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1]},
          {"type":"MobileMotionBlur","motionBlurMaterial":{"shader":"motion_blur"}}]},
        {"name":"Post","position":[3.2,0,6],"scale":[0.3,4,0.3],
         "components":[{"type":"MeshRenderer","castShadows":false,"material":{"color":[1,1,1,1],"emissive":[1,1,1]}}]}]})");
    bike_ = engine::GameObject::Find("Bike")->GetComponent<engine::Rigidbody>();
    blur_ = engine::GameObject::Find("Cam")->GetComponent<MobileMotionBlur>();
  }
  // Brightness just outside the post, on the side away from the picture's centre.
  float Outside() {
    Vec3 p = engine::Camera::main()->WorldToScreenPoint(Vec3(3.2f, 0.0f, 6.0f));
    int x = static_cast<int>(p.x) + 7;
    int y = kHeight - 1 - static_cast<int>(p.y);
    return Brightness(Pixel(x, y));
  }
  void Travel(float perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      bike_->setPosition(bike_->position() + Vec3(perFrame, 0, 0));
      Draw();
    }
  }
  engine::Rigidbody* bike_ = nullptr;
  MobileMotionBlur* blur_ = nullptr;
};

TEST_F(MotionBlurRenderTest, ThePostSmearsOutwardsOnlyAtSpeedAndAfterTheWarmUp) {
  Make();
  Travel(0.0f, 5);
  float standing = Outside();
  EXPECT_LT(standing, 30.0f) << "the background beside the post is not dark";
  Travel(10.0f, 12);
  ASSERT_GT(blur_->fade, 0.9f);
  float fast = Outside();
  EXPECT_GT(fast, standing + 40.0f) << "no streak beside the post at speed";
  // Switched off and on at full speed: the next two frames are drawn without the blur.
  blur_->SetEnabled(false);
  Travel(10.0f, 1);
  EXPECT_LT(Outside(), 30.0f);
  blur_->SetEnabled(true);
  Travel(10.0f, 1);
  EXPECT_LT(Outside(), 30.0f);
  Travel(10.0f, 1);
  EXPECT_LT(Outside(), 30.0f);
  Travel(10.0f, 1);
  EXPECT_GT(Outside(), standing + 40.0f);
  std::printf("beside the post: standing %.0f, at speed %.0f (sum of 0..255 channels)\n", standing, fast);
}

}  // namespace
