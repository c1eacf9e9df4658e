// glTF models on screen: parts drawn where their node objects are, skinned vertices following their
// joints, materials' colours and glow, and copies of one model drawn together.
#include <string>

#include "platform/animation.h"
#include "platform/model.h"
#include "render_model_fixture.h"

namespace {

using engine::Vec3;

// Looks along +z at the leg's front, from 5 m away, level with the knee.
constexpr const char* kCamera = R"({"name":"Cam","position":[0,1,-5],"components":[
    {"type":"Camera","clearFlags":1,"backgroundColor":[0,0,0,1],"fieldOfView":40}]})";

class RenderModelTest : public testing_support::GlModelFixture {
 protected:
  // The suit's colour: 0.25, 0.25, 1 linear is 128, 128, 255 on screen.
  static bool Suit(const Vec3& p) { return p.b > 240.0f && p.r > 110.0f && p.r < 145.0f; }
};

TEST_F(RenderModelTest, SkinnedPartsFollowTheirJoints) {
  auto roots = Load(std::string(R"({"objects":[)") + kFlatLight + "," + kCamera + R"(,
      {"name":"Rider","components":[{"type":"Model","model":"models/leg.gltf"},{"type":"Animation"}]}]})");
  ASSERT_EQ(roots.size(), 3u);
  Draw();
  EXPECT_TRUE(Suit(PixelAt(Vec3(0, 0.5f, 0)))) << "the lower leg, on the hip";
  EXPECT_TRUE(Suit(PixelAt(Vec3(0, 1.7f, 0)))) << "the upper leg, on the knee";
  EXPECT_LT(Brightness(PixelAt(Vec3(0.8f, 1.0f, 0))), 3.0f);
  EXPECT_LT(Brightness(PixelAt(Vec3(-0.8f, 1.0f, 0))), 3.0f);

  // The knee bends 90 degrees: the strip's top end, on the knee, swings to 1 m beside the knee; its bottom
  // end, on the hip, stays.
  auto* animation = roots[2]->GetComponent<engine::Animation>();
  ASSERT_TRUE(animation->Play("Bend", engine::WrapMode::Once));
  animation->SetTime(0, 1.0f);
  Draw();
  EXPECT_TRUE(Suit(PixelAt(Vec3(0, 0.1f, 0))));
  EXPECT_LT(Brightness(PixelAt(Vec3(0, 1.7f, 0))), 3.0f) << "the top end has left";
  bool right = Suit(PixelAt(Vec3(0.95f, 1.0f, 0))), left = Suit(PixelAt(Vec3(-0.95f, 1.0f, 0)));
  EXPECT_TRUE(right != left) << "the top end lies on one side of the knee";

  // Moving the model's object moves everything drawn.
  roots[2]->transform().setPosition(Vec3(0, 5, 0));
  Draw();
  EXPECT_LT(Brightness(PixelAt(Vec3(0, 0.5f, 0))), 3.0f);
}

// A thrown rider's limbs fly off while his object stays where he left the bike: the limbs are drawn
// wherever they are, though the object lies behind the camera.
TEST_F(RenderModelTest, BonesFarFromTheirObjectAreStillDrawn) {
  auto roots = Load(std::string(R"({"objects":[)") + kFlatLight + "," + kCamera + R"(,
      {"name":"Rider","position":[0,0,-30],"components":[{"type":"Model","model":"models/leg.gltf"}]}]})");
  ASSERT_EQ(roots.size(), 3u);
  engine::Transform* hip = roots[2]->transform().Find("Rig/Hip");
  ASSERT_NE(hip, nullptr);
  // Moved every frame, as a limb under its body is.
  for (int frame = 0; frame < 3; ++frame) {
    hip->setPosition(Vec3(frame % 2 ? 0.002f : 0.0f, 0.0f, 0.0f));
    Draw();
    EXPECT_TRUE(Suit(PixelAt(Vec3(0, 0.5f, 0)))) << "frame " << frame;
    EXPECT_TRUE(Suit(PixelAt(Vec3(0, 1.7f, 0)))) << "frame " << frame;
  }
}

TEST_F(RenderModelTest, CopiesOfAModelDrawInOneCallPerMaterial) {
  std::string objects;
  for (int i = 0; i < 6; ++i)
    objects += R"(,{"name":"Rider)" + std::to_string(i) + R"(","position":[)" + std::to_string(-1.5 + 0.6 * i) +
               R"(,0,0],"components":[{"type":"Model","model":"models/leg.gltf","castShadows":false}]})";
  auto roots = Load(std::string(R"({"objects":[)") + kFlatLight + "," + kCamera + objects + "]}");
  ASSERT_EQ(roots.size(), 8u);
  Draw();
  int before = renderer().stats().drawCalls;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Suit(PixelAt(Vec3(-1.5f + 0.6f * i, 0.5f, 0)))) << i;

  // Six more copies cost no more draws.
  for (int i = 0; i < 6; ++i) engine::Instantiate(*roots[2 + static_cast<size_t>(i)], Vec3(0, 3, 2.0f * i), engine::Quat(1, 0, 0, 0));
  Draw();
  EXPECT_EQ(renderer().stats().drawCalls, before);
}

TEST_F(RenderModelTest, AGlowSetOnOneCopyLeavesTheOtherCopiesAlone) {
  // Dim light, so the glow decides the colour.
  auto roots = Load(std::string(R"({"objects":[{"name":"Look","components":[{"type":"RenderSettings","fog":false,
      "ambientIntensity":0.1,"skyColor":[1,1,1],"groundColor":[1,1,1]}]},)") + kCamera + R"(,
      {"name":"Left","position":[1.6,0,0],"rotation":[0,180,0],"components":[{"type":"Model","model":"models/leg.gltf"}]},
      {"name":"Right","rotation":[0,180,0],"components":[{"type":"Model","model":"models/leg.gltf"}]}]})");
  ASSERT_EQ(roots.size(), 4u);
  auto* right = roots[3]->GetComponent<engine::Model>();
  // The lamp's triangle of each copy, turned to face the camera.
  const Vec3 leftLamp(2.5f, 1.2f, 0), rightLamp(0.9f, 1.2f, 0);
  Draw();
  Vec3 leftBefore = PixelAt(leftLamp), rightBefore = PixelAt(rightLamp);
  ASSERT_GT(rightBefore.r, rightBefore.b + 40.0f) << "the lamp's own orange glow";

  EXPECT_FALSE(right->SetEmission("NoSuchGlass", Vec3(1.0f)));
  ASSERT_TRUE(right->SetEmission("Glow", Vec3(0.0f, 0.2f, 1.0f)));
  Draw();
  Vec3 rightBlue = PixelAt(rightLamp);
  EXPECT_GT(rightBlue.b, rightBlue.r + 40.0f) << "the copy glows blue now";
  EXPECT_EQ(PixelAt(leftLamp), leftBefore) << "the other copy keeps the asset's glow";

  right->ClearEmission(right->MaterialIndex("Glow"));
  Draw();
  EXPECT_EQ(PixelAt(rightLamp), rightBefore);
}

TEST_F(RenderModelTest, MaterialsNamedDarkInDataDoNotGlow) {
  auto roots = Load(std::string(R"({"objects":[{"name":"Look","components":[{"type":"RenderSettings","fog":false,
      "ambientIntensity":0.1,"skyColor":[1,1,1],"groundColor":[1,1,1]}]},)") + kCamera + R"(,
      {"name":"Parked","rotation":[0,180,0],"components":[{"type":"Model","model":"models/leg.gltf",
       "darkMaterials":["Glow"]}]}]})");
  ASSERT_EQ(roots.size(), 3u);
  Draw();
  const Vec3 lamp(0.9f, 1.2f, 0);
  Vec3 dark = PixelAt(lamp);
  auto* parked = roots[2]->GetComponent<engine::Model>();
  parked->ClearEmission(parked->MaterialIndex("Glow"));
  Draw();
  Vec3 glowing = PixelAt(lamp);
  EXPECT_GT(glowing.r, dark.r + 60.0f) << "dark, the lamp shows only the dim light on its colour";
}

}  // namespace
