// The animator: clip layers weighted by parameters on a tiny model; on a skeleton of plain scene objects,
// IK weights clamped, the listener's place in the order, and two-bone IK reaching its goals.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animator.h"
#include "platform/model.h"
#include "platform/two_bone_ik.h"
#include "support/scene_fixture.h"
#include "support/test_model.h"

namespace {

using engine::AvatarIKGoal;
using engine::Quat;
using engine::Vec3;
using engine::mathf::Euler;

// An arm: shoulder at (0, 1.5, 0), upper arm 0.3 and forearm 0.3 hanging down, slightly bent forward.
constexpr const char* kArm = R"({"objects":[{"name":"Body","components":[{"type":"Animation"},{"type":"Animator","blendTime":0.5,
    "rightHand":{"upper":"Body/Shoulder","lower":"Body/Shoulder/Elbow","end":"Body/Shoulder/Elbow/Hand"}}],
    "children":[{"name":"Shoulder","position":[0,1.5,0],"children":[
      {"name":"Elbow","position":[0,-0.3,0],"rotation":[-10,0,0],"children":[{"name":"Hand","position":[0,-0.3,0]}]}]}]}]})";

class AnimatorTest : public testing_support::SceneFixture {
 protected:
  engine::Animator& Load() {
    auto roots = SceneFixture::Load(kArm);
    body_ = roots.at(0);
    return *body_->GetComponent<engine::Animator>();
  }
  engine::Transform& Bone(const char* path) { return *body_->transform().Find(path); }
  engine::GameObject* body_ = nullptr;
};

// The tiny test model: "Bend" turns Knee 90 degrees about z over 1 s, "Lift" raises Hip 1 m over 2 s.
class AnimatorClipTest : public testing_support::SceneFixture {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::AddTestModel("models/leg.gltf", error)) << error;
    auto roots = Load(R"({"objects":[{"name":"Leg","components":[{"type":"Model","model":"models/leg.gltf"},
        {"type":"Animation"},{"type":"Animator","blendTime":0.5,"layers":[
          {"clip":"Bend","parameter":"lift","from":0,"to":1},
          {"clip":"Lift","parameter":"speed","from":30,"to":10},
          {"clip":"Lift","parameter":"grounded","from":1,"to":0}]}],
        "children":[{"name":"Rig","children":[{"name":"Hip","components":[{"type":"Rigidbody","isKinematic":true}],
          "children":[{"name":"Knee"}]}]}]}]})");
    ASSERT_FALSE(roots.empty());
    leg_ = roots[0];
  }
  engine::Animator& animator() { return *leg_->GetComponent<engine::Animator>(); }
  engine::Animation& animation() { return *leg_->GetComponent<engine::Animation>(); }
  engine::Transform& Bone(const char* path) { return *leg_->transform().Find(path); }
  engine::GameObject* leg_ = nullptr;
};

TEST_F(AnimatorClipTest, LayersFollowTheirParametersAtTheBlendRateAndDriveTheClipsAboveTheBase) {
  engine::Animator& a = animator();
  Step();  // Start: each layer's clip runs above layer 0
  a.SetFloat("lift", 1.0f);
  a.SetFloat("speed", 40.0f);
  a.SetBool("grounded", true);
  a.Evaluate(0.25f);  // half the blend time
  EXPECT_FLOAT_EQ(a.LayerWeight("Bend"), 0.5f);
  EXPECT_FLOAT_EQ(animation().weight(1), 0.5f);
  animation().SetTime(1, 0.5f);  // halfway through: the clip turns the knee 45 degrees, shown at half weight
  animation().Evaluate(0.0f);
  Quat q = Bone("Rig/Hip/Knee").localRotation();
  EXPECT_NEAR(std::abs(2.0f * std::atan2(q.z, q.w)) * engine::mathf::kRad2Deg, 22.5f, 1.0f);
  a.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(a.LayerWeight("Bend"), 1.0f);

  struct Case {
    float speed;
    bool grounded;
    float drop, flag;
  } cases[] = {{40, true, 0, 0}, {20, true, 0.5f, 0}, {5, true, 1, 0}, {-3, false, 1, 1}};
  for (const Case& c : cases) {
    a.SetFloat("speed", c.speed);
    a.SetBool("grounded", c.grounded);
    for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(a.LayerWeight("Lift"), c.drop) << c.speed;
    EXPECT_FLOAT_EQ(animation().weight(3), c.flag) << c.speed;
  }
  EXPECT_EQ(a.LayerWeight("Missing"), -1.0f);

  // Whatever moved a bone with a body (a ragdoll), the next evaluation puts its offset back; and the
  // animator off hands the bones over by switching its clips off.
  Bone("Rig/Hip").setLocalPosition(Vec3(3, 3, 3));
  a.Evaluate(0.0f);
  EXPECT_EQ(Bone("Rig/Hip").localPosition(), Vec3(0.0f));
  a.setEnabled(false);
  EXPECT_FALSE(animation().enabled());
  a.setEnabled(true);
  EXPECT_TRUE(animation().enabled());
}

TEST_F(AnimatorClipTest, ParameterIdsSetWhatTheirNamesSet) {
  engine::Animator& a = animator();
  a.SetFloat("lift", 0.25f);
  int lift = a.ParameterId("lift");
  EXPECT_EQ(a.ParameterId("lift"), lift);
  a.SetFloat(lift, 0.75f);
  EXPECT_FLOAT_EQ(a.GetFloat("lift"), 0.75f);
  int fresh = a.ParameterId("fresh");
  EXPECT_NE(fresh, lift);
  EXPECT_FLOAT_EQ(a.GetFloat("fresh"), 0.0f);
  a.SetBool(fresh, true);
  EXPECT_TRUE(a.GetBool("fresh"));
  for (int stray : {-1, 99}) a.SetFloat(stray, 5.0f);  // ids it never gave change nothing
  EXPECT_FLOAT_EQ(a.GetFloat("lift"), 0.75f);
  EXPECT_FLOAT_EQ(a.GetFloat("fresh"), 1.0f);
}

TEST_F(AnimatorTest, IKWeightsAreClampedAndTheListenerSetsGoalsAfterThePoses) {
  engine::Animator& a = Load();
  for (auto [given, kept] : {std::pair{50.0f, 1.0f}, {0.4f, 0.4f}, {-2.0f, 0.0f}}) {
    a.SetIKPositionWeight(AvatarIKGoal::RightHand, given);
    a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, given);
    EXPECT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), kept);
    EXPECT_EQ(a.GetIKRotationWeight(AvatarIKGoal::LeftFoot), kept);
  }
  struct Listener : engine::AnimatorIKListener {
    engine::Animator* animator = nullptr;
    engine::Transform* shoulder = nullptr;
    int calls = 0;
    Quat seen{1, 0, 0, 0};
    void OnAnimatorIK(int) override {
      ++calls;
      seen = shoulder->localRotation();
      animator->SetIKPosition(AvatarIKGoal::RightHand, Vec3(0.2f, 1.1f, 0.3f));
      animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 50.0f);
    }
  } listener;
  listener.animator = &a;
  listener.shoulder = &Bone("Shoulder");
  a.SetIKListener(&listener);
  Bone("Shoulder").setLocalRotation(Euler(-90, 0, 0));  // as a clip left it
  a.Evaluate(1.0f);
  EXPECT_EQ(listener.calls, 0) << "goals are set in the pose pass, after the clips";
  Step();  // a frame: the Animate phase plays the (here: no) clips, then the animator's pose pass
  EXPECT_EQ(listener.calls, 1);
  EXPECT_LT(engine::mathf::Angle(listener.seen, Euler(-90, 0, 0)), 0.01f) << "the clips come before the goals";
  EXPECT_LT(glm::length(Bone("Shoulder/Elbow/Hand").position() - Vec3(0.2f, 1.1f, 0.3f)), 1e-3f);
  a.SetIKListener(nullptr);
}

// The listener reads its IK points' world poses through the animator, which shares the walk with the limbs:
// a point under turned and scaled ancestors (a handlebar grip deep in a scaled bike) is where its
// Transform says.
TEST_F(AnimatorTest, AnIKPointsWorldPoseUnderScaledAncestorsIsTheTransformsOwn) {
  engine::Animator& a = Load();
  auto roots = SceneFixture::Load(R"({"objects":[{"name":"Bike","position":[3,0.5,-2],"rotation":[0,30,0],"scale":[2,2,2],
      "children":[{"name":"Bars","position":[0,1,0.6],"rotation":[15,0,5],"scale":[0.5,1.5,1],
        "children":[{"name":"Grip","position":[0.3,0.1,0],"rotation":[0,0,40]}]}]}]})", "Points");
  engine::Transform& grip = *roots.at(0)->transform().Find("Bars/Grip");
  struct Listener : engine::AnimatorIKListener {
    engine::Animator* animator = nullptr;
    engine::Transform* point = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    void OnAnimatorIK(int) override { animator->WorldPoseOf(*point, position, rotation); }
  } listener;
  listener.animator = &a;
  listener.point = &grip;
  a.SetIKListener(&listener);
  Step();
  EXPECT_LT(glm::length(listener.position - grip.position()), 1e-5f);
  EXPECT_LT(engine::mathf::Angle(listener.rotation, grip.rotation()), 0.01f);
  a.SetIKListener(nullptr);
}

TEST_F(AnimatorTest, TwoBoneIKReachesWhatTheLimbCanAndStretchesTowardsWhatItCannot) {
  Load();
  engine::Transform& upper = Bone("Shoulder");
  engine::Transform& lower = Bone("Shoulder/Elbow");
  engine::Transform& hand = Bone("Shoulder/Elbow/Hand");
  const Vec3 shoulder(0, 1.5f, 0);
  struct Case {
    Vec3 target;
    float weight;
    Vec3 expected;
  } cases[] = {
      {{0.2f, 1.1f, 0.3f}, 1.0f, {0.2f, 1.1f, 0.3f}},
      {{0.0f, 1.5f, 0.5f}, 1.0f, {0.0f, 1.5f, 0.5f}},       // straight ahead
      {{-0.3f, 1.6f, 0.1f}, 1.0f, {-0.3f, 1.6f, 0.1f}},     // up and across
      {{0.0f, 1.45f, 0.0f}, 1.0f, {0.0f, 1.45f, 0.0f}},     // folded up close to the shoulder
      {{0.0f, 1.5f, 2.0f}, 1.0f, shoulder + Vec3(0, 0, 0.6f)},  // out of reach: the arm points at it
  };
  for (const Case& c : cases) {
    upper.setLocalRotation(Quat(1, 0, 0, 0));
    lower.setLocalRotation(Euler(-10, 0, 0));
    engine::SolveTwoBoneIK(upper, lower, hand, c.target, c.weight);
    EXPECT_LT(glm::length(hand.position() - c.expected), 2e-3f) << c.target.x << "," << c.target.y << "," << c.target.z;
    EXPECT_NEAR(glm::length(lower.position() - shoulder), 0.3f, 1e-4f) << "bones keep their length";
    EXPECT_NEAR(glm::length(hand.position() - lower.position()), 0.3f, 1e-4f);
  }
  // Half weight reaches halfway from where the hand was; the elbow keeps bending the same way.
  upper.setLocalRotation(Quat(1, 0, 0, 0));
  lower.setLocalRotation(Euler(-10, 0, 0));
  Vec3 before = hand.position();
  Vec3 target(0.0f, 1.2f, 0.4f);
  engine::SolveTwoBoneIK(upper, lower, hand, target, 0.5f);
  EXPECT_LT(glm::length(hand.position() - (before + (target - before) * 0.5f)), 2e-3f);
  Vec3 bendBefore = glm::cross(Vec3(0, -0.3f, 0), Vec3(0, -0.3f, 0) + Euler(-10, 0, 0) * Vec3(0, -0.3f, 0));
  Vec3 bendAfter = glm::cross(lower.position() - shoulder, hand.position() - lower.position());
  EXPECT_GT(glm::dot(bendBefore, bendAfter), 0.0f);
  // And the end turns to the goal rotation.
  Quat grip = Euler(0, 0, 45);
  engine::SolveTwoBoneIK(upper, lower, hand, target, 1.0f, grip, 1.0f);
  EXPECT_LT(engine::mathf::Angle(hand.rotation(), grip), 0.05f);
}

// The limb works in its parent's frame: under a body that is turned and moved (a rider leaning on a bike
// somewhere on the track) it reaches the same goals, in the world, as upright at the origin.
TEST_F(AnimatorTest, TwoBoneIKUnderATurnedAndMovedParentReachesWorldGoals) {
  Load();
  body_->transform().setPosition(Vec3(30.0f, -2.0f, 12.0f));
  body_->transform().setRotation(Euler(20, 135, -15));
  engine::Transform& upper = Bone("Shoulder");
  engine::Transform& lower = Bone("Shoulder/Elbow");
  engine::Transform& hand = Bone("Shoulder/Elbow/Hand");
  const Quat grip = body_->transform().rotation() * Euler(0, 30, 45);
  for (Vec3 local : {Vec3(0.2f, 1.1f, 0.3f), Vec3(-0.3f, 1.6f, 0.1f), Vec3(0.0f, 1.2f, 0.4f)}) {
    upper.setLocalRotation(Quat(1, 0, 0, 0));
    lower.setLocalRotation(Euler(-10, 0, 0));
    Vec3 target = body_->transform().TransformPoint(local);
    engine::SolveTwoBoneIK(upper, lower, hand, target, 1.0f, grip, 1.0f);
    EXPECT_LT(glm::length(hand.position() - target), 2e-3f) << local.x << "," << local.y << "," << local.z;
    EXPECT_NEAR(glm::length(hand.position() - lower.position()), 0.3f, 1e-4f);
    EXPECT_LT(engine::mathf::Angle(hand.rotation(), grip), 0.05f);
  }
  // Half the rotation weight turns the hand halfway from where the limb left it towards the grip.
  upper.setLocalRotation(Quat(1, 0, 0, 0));
  lower.setLocalRotation(Euler(-10, 0, 0));
  Vec3 target = body_->transform().TransformPoint(Vec3(0.0f, 1.2f, 0.4f));
  engine::SolveTwoBoneIK(upper, lower, hand, target, 1.0f);
  float untouched = engine::mathf::Angle(hand.rotation(), grip);
  upper.setLocalRotation(Quat(1, 0, 0, 0));
  lower.setLocalRotation(Euler(-10, 0, 0));
  engine::SolveTwoBoneIK(upper, lower, hand, target, 1.0f, grip, 0.5f);
  EXPECT_NEAR(engine::mathf::Angle(hand.rotation(), grip), 0.5f * untouched, 0.1f);
}

TEST_F(AnimatorTest, ALimbNamingABoneTheModelLacksIsRefusedWithItsPlace) {
  int handle = world().CreateScene("Bad", -1);
  std::string bad = R"({"objects":[{"name":"Body","components":[{"type":"Animator",
      "rightHand":{"upper":"Body/Shoulder","lower":"Body/Shoulder/Wrist","end":"Body/Shoulder"}}],
      "children":[{"name":"Shoulder"}]}]})";
  try {
    engine::BuildSceneObjects(world(), engine::Json::parse(bad), handle, "Bad.json");
    ADD_FAILURE() << "accepted";
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find("Shoulder/Wrist"), std::string::npos) << what;
  }
}

}  // namespace
