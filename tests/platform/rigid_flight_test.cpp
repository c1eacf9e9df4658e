// A jointed group flying free is carried as one rigid body: it must fall as the simulation would, keep its
// pose, and be simulated limb by limb again the moment anything is near or code moves, frees or parts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/character_joint.h"
#include "platform/physics_world.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec3;

// A thigh with a bent shin hanging from it, high above flat ground, and a ball level with it off to the
// side. No drag, so the fall can be held to the textbook's.
constexpr const char* kHighLeg = R"({"objects":[
    {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[80,1,80]}]},
    {"name":"Thigh","position":[0,30,0],"components":[{"type":"Rigidbody","mass":7,"drag":0,"angularDrag":0,
        "collisionDetectionMode":1},
        {"type":"CapsuleCollider","radius":0.07,"height":0.42,"center":[0,-0.21,0]}],
     "children":[{"name":"Shin","position":[0,-0.42,0],"rotation":[30,0,0],"components":[
        {"type":"Rigidbody","mass":4,"drag":0,"angularDrag":0,"collisionDetectionMode":1},
        {"type":"CapsuleCollider","radius":0.06,"height":0.42,"center":[0,-0.21,0]},
        {"type":"CharacterJoint","connectedBody":"Thigh","swingLimit":50,"twistLimit":10}]}]},
    {"name":"Ball","position":[-6,29.6,0],"components":[{"type":"Rigidbody","mass":3,"drag":0,"angularDrag":0},
        {"type":"SphereCollider","radius":0.2}]}]})";

class RigidFlightTest : public testing_support::SceneFixture {
 public:  // the cases' lambdas reach in
  RigidFlightTest() {
    engine::PhysicsWorld::Get();
    Fresh();
  }
  // The scene again from the start, in place of what was loaded before.
  void Fresh() {
    for (engine::GameObject* o : roots_) engine::Destroy(o);
    if (!roots_.empty()) Step();
    roots_ = Load(kHighLeg);
    tie_ = nullptr;
    thigh_ = roots_.at(1)->GetComponent<engine::Rigidbody>();
    shin_ = roots_.at(1)->transform().Find("Shin")->gameObject().GetComponent<engine::Rigidbody>();
    joint_ = shin_->GetComponent<engine::CharacterJoint>();
    ball_ = roots_.at(2)->GetComponent<engine::Rigidbody>();
    ball_->useGravity = false;  // out of the way unless a case sends it
  }
  float KneeGap() const {
    if (!shin_) return 0.0f;
    Vec3 onThigh = thigh_->transform().TransformPoint(Vec3(0, -0.42f, 0));
    return glm::length(onThigh - shin_->transform().position());
  }
  float Bend() const {
    if (!shin_) return 0.0f;
    return engine::mathf::Angle(thigh_->transform().up(), shin_->transform().up());
  }
  float Lowest() const { return std::min(thigh_->transform().position().y, shin_->transform().position().y); }
  engine::Rigidbody* thigh_ = nullptr;
  engine::Rigidbody* shin_ = nullptr;
  engine::Rigidbody* ball_ = nullptr;
  engine::CharacterJoint* joint_ = nullptr;
  engine::CharacterJoint* tie_ = nullptr;  // a joint a case adds
  std::vector<engine::GameObject*> roots_;
};

TEST_F(RigidFlightTest, FallsAsOnePieceAtTheRightSpeedAndLandsFastWithoutPassingThroughTheGround) {
  Step(2);
  ASSERT_TRUE(joint_->isActive());
  thigh_->setVelocity(Vec3(3, 0, 0));
  shin_->setVelocity(Vec3(3, 0, 0));
  Vec3 start = thigh_->transform().position();
  float bend = Bend();
  Step(60);  // one second of free fall, 15 m up or more
  // Semi-implicit steps of 0.02 s fall a little further than the exact parabola: 4.905 + 0.098 m.
  Vec3 moved = thigh_->transform().position() - start;
  EXPECT_NEAR(moved.x, 3.0f, 0.02f);
  EXPECT_NEAR(moved.y, -5.0f, 0.05f);
  for (engine::Rigidbody* b : {thigh_, shin_}) {
    EXPECT_NEAR(b->velocity().x, 3.0f, 0.01f) << "a carried limb reports the velocity it flies at";
    EXPECT_NEAR(b->velocity().y, -9.81f, 0.05f);
  }
  EXPECT_NEAR(Bend(), bend, 0.5f) << "the knee keeps its bend in flight";
  EXPECT_LT(KneeGap(), 0.005f);

  // Down at 40 m/s, 0.8 m a step: far more than a limb is thick.
  thigh_->setVelocity(Vec3(0, -40, 0));
  shin_->setVelocity(Vec3(0, -40, 0));
  float lowest = 1e9f;
  for (int i = 0; i < 150; ++i) {
    Step();
    lowest = std::min(lowest, Lowest());
  }
  // The knee (the shin's origin) may dip into the ground for a moment, as it does landing limb by limb.
  EXPECT_GT(lowest, -0.2f) << "no limb went through the ground";
  EXPECT_GT(Lowest(), -0.02f) << "lies on the ground";
  EXPECT_LT(thigh_->transform().position().y, 0.5f) << "landed";
  EXPECT_LT(KneeGap(), 0.05f);
}

// Each way the group stops being one free piece: the joint must work again (or the limbs go their own ways).
TEST_F(RigidFlightTest, IsSimulatedAgainWhenAnythingComesNearOrCodeMovesPartsOrFreesALimb) {
  struct Case {
    const char* what;
    void (*act)(RigidFlightTest&);
    bool (*holds)(RigidFlightTest&);
  };
  const Case cases[] = {
      {"a limb moved by code is pulled back by its joint",
       [](RigidFlightTest& t) { t.shin_->setPosition(t.shin_->position() + Vec3(0.3f, 0, 0)); },
       [](RigidFlightTest& t) { return t.KneeGap() < 0.05f; }},
      {"a limb whose Transform code moved is pulled back by its joint",
       [](RigidFlightTest& t) { t.shin_->transform().setPosition(t.shin_->transform().position() + Vec3(0.3f, 0, 0)); },
       [](RigidFlightTest& t) { return t.KneeGap() < 0.05f && std::fabs(t.Bend() - 30.0f) < 20.0f; }},
      {"a limb pushed alone swings about the knee",
       [](RigidFlightTest& t) { t.shin_->setAngularVelocity(Vec3(4, 0, 0)); },
       [](RigidFlightTest& t) { return std::fabs(t.Bend() - 30.0f) > 5.0f && t.KneeGap() < 0.05f; }},
      {"a parted joint leaves both limbs falling on their own",
       [](RigidFlightTest& t) {
         t.joint_->setEnabled(false);
         t.shin_->setVelocity(Vec3(0, -3, 0));
       },
       [](RigidFlightTest& t) { return t.shin_->velocity().y < -8.0f && t.thigh_->velocity().y < -8.0f; }},
      {"a thigh made kinematic holds still and the shin falls away",
       [](RigidFlightTest& t) { t.thigh_->isKinematic = true; },
       [](RigidFlightTest& t) { return t.KneeGap() > 0.5f; }},
      {"a shin destroyed in flight leaves the thigh falling on its own",
       [](RigidFlightTest& t) {
         engine::Destroy(&t.shin_->gameObject());
         t.shin_ = nullptr;
         t.joint_ = nullptr;
       },
       [](RigidFlightTest& t) { return t.thigh_->velocity().y < -8.0f && !t.joint_; }},
      {"a joint made to the flying leg holds it to what it joins",
       [](RigidFlightTest& t) {
         // Put beside the thigh and tied to it before the step that would notice it near.
         t.ball_->setPosition(t.thigh_->position() + Vec3(-0.6f, 0, 0));
         auto& tie = t.ball_->gameObject().AddComponent<engine::CharacterJoint>();
         tie.connectedBody = t.thigh_;
         t.tie_ = &tie;
       },
       [](RigidFlightTest& t) {
         // The ball, weightless and still, is carried down by the leg it is now tied to.
         float apart = glm::length(t.ball_->transform().position() - t.thigh_->transform().position());
         return t.tie_->isActive() && t.KneeGap() < 0.05f && t.ball_->velocity().y < -5.0f && std::fabs(apart - 0.6f) < 0.05f;
       }},
      {"a ball thrown at the flying leg knocks it along",
       [](RigidFlightTest& t) {
         // Level with the knee and falling with it, 3 m off.
         t.ball_->useGravity = true;
         t.ball_->setPosition(Vec3(-3, t.thigh_->transform().position().y - 0.42f, 0));
         t.ball_->setVelocity(Vec3(12, t.thigh_->velocity().y, 0));
       },
       [](RigidFlightTest& t) { return t.ball_->velocity().x < 8.0f && t.thigh_->velocity().x > 1.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RigidFlightTest& t = *this;
    // A fresh leg, a quarter of a second into a fall from high up.
    Fresh();
    Step(15);
    c.act(t);
    Step(45);
    EXPECT_TRUE(c.holds(t)) << "knee gap " << KneeGap() << " m, bend " << Bend() << " deg, ball at "
                            << ball_->transform().position().x << " m going " << ball_->velocity().x << " m/s, thigh going " << thigh_->velocity().x << " m/s, ball "
                            << glm::length(ball_->transform().position() - thigh_->transform().position()) << " m off the thigh";
  }
}

}  // namespace
