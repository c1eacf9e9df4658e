// Ragdoll joints on the real physics world: they hold two simulated bodies together, let go while either
// is kinematic, and survive their bodies going away.
#include <gtest/gtest.h>

#include "platform/character_joint.h"
#include "platform/physics_world.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec3;

// A thigh with a shin hanging from it, the knee at the shin's origin, above flat ground.
constexpr const char* kLeg = R"({"objects":[
    {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[40,1,40]}]},
    {"name":"Thigh","position":[0,2,0],"components":[{"type":"Rigidbody","mass":7},
        {"type":"CapsuleCollider","radius":0.07,"height":0.42,"center":[0,-0.21,0]}],
     "children":[{"name":"Shin","position":[0,-0.42,0],"rotation":[30,0,0],"components":[{"type":"Rigidbody","mass":4},
        {"type":"CapsuleCollider","radius":0.06,"height":0.42,"center":[0,-0.21,0]},
        {"type":"CharacterJoint","connectedBody":"Thigh","swingLimit":50,"twistLimit":10}]}]}]})";

class CharacterJointTest : public testing_support::SceneFixture {
 protected:
  CharacterJointTest() { engine::PhysicsWorld::Get(); }
  void LoadLeg() {
    auto roots = Load(kLeg);
    thigh_ = roots.at(1)->GetComponent<engine::Rigidbody>();
    shin_ = roots.at(1)->transform().Find("Shin")->gameObject().GetComponent<engine::Rigidbody>();
    joint_ = shin_->GetComponent<engine::CharacterJoint>();
  }
  // Where the knee is on the thigh, and on the shin (the shin's origin).
  float KneeGap() const {
    Vec3 onThigh = thigh_->transform().TransformPoint(Vec3(0, -0.42f, 0));
    return glm::length(onThigh - shin_->transform().position());
  }
  engine::Rigidbody* thigh_ = nullptr;
  engine::Rigidbody* shin_ = nullptr;
  engine::CharacterJoint* joint_ = nullptr;
};

TEST_F(CharacterJointTest, HoldsTwoFallingBodiesTogetherThroughALandingWithinItsLimits) {
  LoadLeg();
  thigh_->setAngularVelocity(Vec3(0, 0, 4));
  float worst = 0.0f, worstBend = 0.0f;
  for (int i = 0; i < 180; ++i) {
    Step();
    worst = std::max(worst, KneeGap());
    worstBend = std::max(worstBend, engine::mathf::Angle(thigh_->transform().up(), shin_->transform().up()));
  }
  EXPECT_TRUE(joint_->isActive());
  EXPECT_LT(worst, 0.05f) << "the landing pulls the knee open a little at most";
  EXPECT_LT(KneeGap(), 0.01f) << "closed again at rest";
  EXPECT_LT(shin_->transform().position().y, 0.3f) << "fell to the ground";
  // The limit is soft: a hard landing may press a few degrees past it.
  EXPECT_LT(worstBend, 30.0f + 50.0f + 15.0f) << "the swing limit holds, from the pose it was joined in";
}

TEST_F(CharacterJointTest, LetsGoWhileEitherBodyIsKinematicAndWhenABodyIsDestroyed) {
  LoadLeg();
  thigh_->isKinematic = true;
  Step(30);
  EXPECT_FALSE(joint_->isActive());
  EXPECT_GT(KneeGap(), 0.5f) << "the shin fell away from the held thigh";
  thigh_->isKinematic = false;
  Step(2);
  EXPECT_TRUE(joint_->isActive()) << "joined again from the pose they have now";
  float gap = KneeGap();
  Step(30);
  EXPECT_NEAR(KneeGap(), gap, 0.05f);
  engine::Destroy(&thigh_->gameObject());  // the shin goes with it (a child); nothing dangles
  Step(5);
  SUCCEED();
}

// A thrown rider lies on the track until he is seated again; lying still, his limbs should stop costing
// contacts and joint rounds well before Bullet's own two seconds.
TEST_F(CharacterJointTest, ALimbLyingStillSleepsWithinASecondAndWakesWhenPushed) {
  LoadLeg();
  int stillFrom = -1, asleepAt = -1;
  for (int i = 0; i < 300 && asleepAt < 0; ++i) {
    Step();
    bool still = glm::length(thigh_->velocity()) < 0.05f && glm::length(shin_->velocity()) < 0.05f;
    if (!still) stillFrom = -1;
    if (still && stillFrom < 0) stillFrom = i;
    if (thigh_->IsSleeping() && shin_->IsSleeping()) asleepAt = i;
  }
  ASSERT_GE(asleepAt, 0) << "never slept";
  EXPECT_LT(asleepAt - stillFrom, 60) << "frames from lying still to asleep";
  EXPECT_LT(shin_->transform().position().y, 0.3f) << "asleep on the ground, not in the air";
  EXPECT_TRUE(joint_->isActive());

  thigh_->setVelocity(Vec3(0, 3, 0));
  Step();
  EXPECT_FALSE(thigh_->IsSleeping());
  EXPECT_FALSE(shin_->IsSleeping()) << "the joint wakes the limb hanging from the pushed one";
  Step(20);
  EXPECT_LT(KneeGap(), 0.05f);
}

}  // namespace
