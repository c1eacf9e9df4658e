// The IK pass's world poses, laid out once and kept between passes, against the Transforms' own walk up
// (under uniformly scaled ancestors, as the composition assumes):
// after each change a scene can make between two passes (a bone turned, a node moved to another parent, a
// node destroyed, the listener asking in another order or for something new), every answer is still
// where its Transform says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/animator_poses.h"
#include "support/scene_fixture.h"

namespace {

using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::mathf::Euler;

class AnimatorPosesTest : public testing_support::SceneFixture {
 protected:
  void SetUp() override {
    auto roots = Load(R"({"objects":[{"name":"Bike","position":[3,0.5,-2],"rotation":[0,30,0],"scale":[2,2,2],
        "children":[{"name":"Body","position":[0,1,0.6],"rotation":[15,0,5],"scale":[0.8,0.8,0.8],"children":[
          {"name":"Bars","position":[0,0.4,0.5],"rotation":[0,0,40],"children":[
            {"name":"Left","position":[-0.3,0,0]},{"name":"Right","position":[0.3,0,0],"rotation":[10,0,0],"scale":[1,2,1]}]},
          {"name":"Rider","position":[0,0.2,-0.3],"children":[{"name":"Hips","rotation":[5,0,0],"children":[
            {"name":"Chest","position":[0,0.4,0],"rotation":[20,0,0]}]}]}]}]},
        {"name":"Other","position":[-5,0,1],"rotation":[0,-70,0]}]})");
    ASSERT_EQ(roots.size(), 2u);
    bike_ = &roots[0]->transform();
    other_ = &roots[1]->transform();
  }
  Transform& At(const char* path) { return *bike_->Find(path); }

  // One pass asking for each of asked in order; every answer against the Transform's own.
  void Pass(const std::vector<Transform*>& asked, const std::string& when) {
    poses_.BeginPass();
    for (Transform* t : asked) {
      engine::AnimatorPoses::Pose p = poses_.Of(t);
      SCOPED_TRACE(when + ": " + t->gameObject().path());
      EXPECT_LT(glm::length(p.position - t->position()), 1e-5f);
      EXPECT_GT(std::fabs(glm::dot(p.rotation, t->rotation())), 1.0f - 1e-6f);  // within a tenth of a degree
      EXPECT_LT(glm::length(p.scale - t->lossyScale()), 1e-5f);
    }
  }

  engine::AnimatorPoses poses_;
  Transform* bike_ = nullptr;
  Transform* other_ = nullptr;
};

TEST_F(AnimatorPosesTest, EveryAnswerIsWhereItsTransformSaysAfterEachChangeBetweenPasses) {
  std::vector<Transform*> asked{&At("Body/Bars/Left"), &At("Body/Bars/Right"), &At("Body/Rider/Hips/Chest"),
                                &At("Body/Rider/Hips")};
  Pass(asked, "first");
  Pass(asked, "second");
  struct Change {
    const char* name;
    std::function<void()> make;
  } changes[] = {
      {"bones and the bike moved", [&] {
         At("Body/Rider/Hips").setLocalRotation(Euler(-30, 10, 0));
         At("Body/Bars").setLocalScale(Vec3(1.5f));
         bike_->setPosition(Vec3(40, 2, 9));
       }},
      {"asked in another order", [&] { std::swap(asked[0], asked[2]); }},
      {"a node under another parent", [&] { At("Body/Bars").SetParent(other_, false); }},
      {"something new asked for", [&] { asked.push_back(other_); }},
      {"a bone asked for twice", [&] { asked.push_back(asked[1]); }},
      {"fewer asked for", [&] { asked.resize(2); }},
      {"a node destroyed and another made in its place", [&] {
         engine::Destroy(&At("Body/Rider/Hips/Chest").gameObject());
         Step();
         auto made = Load(R"({"objects":[{"name":"Chest","position":[0,0.3,0.1]}]})");
         made.at(0)->transform().SetParent(&At("Body/Rider/Hips"), false);
         asked = {&At("Body/Rider/Hips/Chest"), &At("Body/Rider")};
       }},
  };
  for (const Change& c : changes) {
    c.make();
    Pass(asked, c.name);
    Pass(asked, std::string(c.name) + ", the pass after");
  }
  Pass(asked, "unchanged");
  const int layouts = poses_.layoutsMade();
  Pass(asked, "unchanged again");
  Pass(asked, "unchanged once more");
  EXPECT_EQ(poses_.layoutsMade(), layouts) << "passes that ask for the same keep their layout";
}

TEST_F(AnimatorPosesTest, AChainDeeperThanAWalkHoldsAndNoTransformAreAnsweredToo) {
  Transform* parent = &At("Body");
  for (int i = 0; i < 80; ++i) {
    auto made = Load(R"({"objects":[{"name":"Link","position":[0,0.1,0],"rotation":[0,4,1]}]})");
    made.at(0)->transform().SetParent(parent, false);
    parent = &made.at(0)->transform();
  }
  Pass({parent, &At("Body/Bars/Left")}, "deep");
  Pass({parent, &At("Body/Bars/Left")}, "deep again");
  poses_.BeginPass();
  engine::AnimatorPoses::Pose none = poses_.Of(nullptr);
  EXPECT_EQ(none.position, Vec3(0.0f));
  EXPECT_EQ(none.rotation, Quat(1, 0, 0, 0));
  EXPECT_EQ(none.scale, Vec3(1.0f));
}

}  // namespace
