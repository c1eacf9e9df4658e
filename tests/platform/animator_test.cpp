// The animator on a skeleton of plain scene objects: poses blended by parameters, rest pose every
// evaluation, IK weights clamped, the listener's place in the order, and two-bone IK reaching its goals.
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/two_bone_ik.h"
#include "support/scene_fixture.h"

namespace {

using engine::AvatarIKGoal;
using engine::Quat;
using engine::Vec3;
using engine::mathf::Euler;

// An arm: shoulder at (0, 1.5, 0), upper arm 0.3 and forearm 0.3 hanging down, slightly bent forward.
constexpr const char* kArm = R"({"objects":[{"name":"Body","components":[{"type":"Animator","blendTime":0.5,
    "rightHand":{"upper":"Body/Shoulder","lower":"Body/Shoulder/Elbow","end":"Body/Shoulder/Elbow/Hand"},
    "poses":[{"name":"Raise","parameter":"lift","from":0,"to":1,"bones":[{"bone":"Body/Shoulder","rotation":[-90,0,0]}]},
             {"name":"Drop","parameter":"speed","from":30,"to":10,"bones":[{"bone":"Body/Shoulder/Elbow","rotation":[40,0,0]}]},
             {"name":"Flag","parameter":"grounded","from":1,"to":0,"bones":[{"bone":"Body/Shoulder/Elbow/Hand","rotation":[0,90,0]}]}]}],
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

TEST_F(AnimatorTest, PosesFollowTheirParametersAtTheBlendRateAndEachEvaluationStartsFromTheRestPose) {
  engine::Animator& a = Load();
  engine::Transform& shoulder = Bone("Shoulder");
  a.SetFloat("lift", 1.0f);
  a.SetFloat("speed", 40.0f);
  a.SetBool("grounded", true);
  a.Evaluate(0.25f);  // half the blend time
  EXPECT_FLOAT_EQ(a.PoseWeight("Raise"), 0.5f);
  EXPECT_LT(engine::mathf::Angle(shoulder.localRotation(), engine::mathf::Slerp(Quat(1, 0, 0, 0), Euler(-90, 0, 0), 0.5f)), 0.01f);
  a.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(a.PoseWeight("Raise"), 1.0f);
  EXPECT_LT(engine::mathf::Angle(shoulder.localRotation(), Euler(-90, 0, 0)), 0.01f);

  struct Case {
    float speed;
    bool grounded;
    float drop, flag;
  } cases[] = {{40, true, 0, 0}, {20, true, 0.5f, 0}, {5, true, 1, 0}, {-3, false, 1, 1}};
  for (const Case& c : cases) {
    a.SetFloat("speed", c.speed);
    a.SetBool("grounded", c.grounded);
    for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(a.PoseWeight("Drop"), c.drop) << c.speed;
    EXPECT_FLOAT_EQ(a.PoseWeight("Flag"), c.flag) << c.speed;
  }
  EXPECT_EQ(a.PoseWeight("Missing"), -1.0f);

  // Whatever moved the bones (a ragdoll), the next evaluation starts from the rest pose.
  a.SetFloat("lift", 0.0f);
  for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
  Bone("Shoulder/Elbow").setLocalPosition(Vec3(3, 3, 3));
  shoulder.setLocalRotation(Euler(0, 0, 70));
  a.Evaluate(0.0f);
  EXPECT_EQ(Bone("Shoulder/Elbow").localPosition(), Vec3(0, -0.3f, 0));
  EXPECT_LT(engine::mathf::Angle(shoulder.localRotation(), Quat(1, 0, 0, 0)), 0.01f);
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
  a.SetFloat("lift", 1.0f);
  a.Evaluate(1.0f);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_LT(engine::mathf::Angle(listener.seen, Euler(-90, 0, 0)), 0.01f) << "poses come before the goals";
  EXPECT_LT(glm::length(Bone("Shoulder/Elbow/Hand").position() - Vec3(0.2f, 1.1f, 0.3f)), 1e-3f);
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

TEST_F(AnimatorTest, APoseNamingABoneTheModelLacksIsRefusedWithItsPlace) {
  int handle = world().CreateScene("Bad", -1);
  std::string bad = R"({"objects":[{"name":"Body","components":[{"type":"Animator","poses":[
      {"name":"Raise","parameter":"lift","bones":[{"bone":"Shoulder/Wrist","rotation":[0,0,0]}]}]}],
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
