// Four limbs bent together come out as each bent alone by SolveTwoBoneIK, lane by lane, whatever the
// other lanes hold: lanes switched off or without bones, a straight limb, a target behind the limb, part
// weights, an end turned without the limb moving, a bone of no length.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/two_bone_ik.h"
#include "platform/two_bone_ik_lanes.h"
#include "support/scene_fixture.h"

namespace {

using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::mathf::Euler;

// Four chains, each under a parent of its own; the third hangs straight, the fourth's forearm has no length.
constexpr const char* kLimbs = R"({"objects":[
  {"name":"P0","position":[0,1.5,0],"children":[{"name":"U","children":[
    {"name":"L","position":[0,-0.3,0],"rotation":[-10,0,0],"children":[{"name":"E","position":[0,-0.3,0]}]}]}]},
  {"name":"P1","position":[4,-2,9],"rotation":[20,135,-15],"children":[{"name":"U","position":[0.1,0,0],"rotation":[0,0,30],"children":[
    {"name":"L","position":[0,-0.4,0],"rotation":[-35,5,0],"children":[{"name":"E","position":[0,-0.35,0]}]}]}]},
  {"name":"P2","position":[1,1,1],"children":[{"name":"U","children":[
    {"name":"L","position":[0,-0.3,0],"children":[{"name":"E","position":[0,-0.3,0]}]}]}]},
  {"name":"P3","position":[-1,0.5,2],"rotation":[0,-60,0],"children":[{"name":"U","children":[
    {"name":"L","position":[0,-0.3,0],"rotation":[-20,0,0],"children":[{"name":"E","position":[0,0,0]}]}]}]}]})";

class TwoBoneIKLanesTest : public testing_support::SceneFixture {
 protected:
  struct Chain {
    Transform *parent, *upper, *lower, *end;
  };
  std::array<Chain, 4> LoadChains(const std::string& scene) {
    auto roots = Load(kLimbs, scene);
    std::array<Chain, 4> chains{};
    for (size_t i = 0; i < chains.size(); ++i) {
      Transform& p = roots.at(i)->transform();
      chains[i] = {&p, p.Find("U"), p.Find("U/L"), p.Find("U/L/E")};
    }
    return chains;
  }
};

struct Goal {
  Vec3 target;  // in the chain's parent's frame
  float weight;
  Quat rotation;  // in the chain's parent's frame
  float rotationWeight;
  bool bones = true;  // false: the lane is given no bones
};

TEST_F(TwoBoneIKLanesTest, EachLaneBendsAsTheLimbAloneDoes) {
  const Quat q0(1, 0, 0, 0);
  const std::array<Goal, 4> rounds[] = {
      {{{{0.2f, -0.4f, 0.3f}, 1.0f, Euler(0, 0, 45), 1.0f},
        {{0.0f, -0.5f, 0.4f}, 1.0f, q0, 0.0f, false},
        {{0.1f, -0.5f, 0.0f}, 1.0f, q0, 0.0f},                 // straight: no bend plane of its own
        {{0.0f, -0.1f, 0.3f}, 0.0f, Euler(30, 0, 0), 0.5f}}},  // only the end turns, half way
      // Behind the bent arm and above the straight one: the swing onto the target is half a turn.
      {{{{0.0f, 0.498f, -0.0436f}, 1.0f, q0, 0.0f},
        {{0.5f, -3.0f, 1.0f}, 0.4f, Euler(10, 20, 0), 0.3f},  // out of reach, part weights
        {{0.0f, 0.5f, 0.0f}, 1.0f, Euler(0, 0, 90), 1.0f},
        {{0.1f, -0.2f, 0.1f}, 1.0f, Euler(0, 90, 0), 1.0f}}},  // a forearm of no length bends nothing
      {{{{0.1f, -0.5f, 0.0f}, 0.0f, q0, 0.0f},                 // no weight: left alone
        {{0.1f, -0.5f, 0.0f}, -2.0f, q0, 0.0f},
        {{0.1f, -0.5f, 0.0f}, 1.0f, q0, 1.0f, false},
        {{0.2f, -0.3f, 0.2f}, 0.7f, q0, 0.0f}}},
  };
  int round = 0;
  for (const auto& goals : rounds) {
    std::array<Chain, 4> lanes = LoadChains("Lanes" + std::to_string(round)),
                         alone = LoadChains("Alone" + std::to_string(round));
    ++round;
    std::array<engine::TwoBoneIKLimb, 4> limbs{};
    for (size_t i = 0; i < 4; ++i) {
      const Goal& g = goals[i];
      const Transform& p = *lanes[i].parent;
      Vec3 target = p.TransformPoint(g.target);
      Quat rotation = p.rotation() * g.rotation;
      if (g.bones) limbs[i] = {lanes[i].upper, lanes[i].lower, lanes[i].end};
      limbs[i].parentPosition = p.position();
      limbs[i].parentRotation = p.rotation();
      limbs[i].target = target;
      limbs[i].weight = g.weight;
      limbs[i].endRotation = rotation;
      limbs[i].rotationWeight = g.rotationWeight;
      if (g.bones)
        engine::SolveTwoBoneIK(*alone[i].upper, *alone[i].lower, *alone[i].end, target, g.weight, rotation,
                               g.rotationWeight);
    }
    std::array<Quat, 4> upperBefore, endBefore;
    for (size_t i = 0; i < 4; ++i) {
      upperBefore[i] = lanes[i].upper->localRotation();
      endBefore[i] = lanes[i].end->localRotation();
    }
    engine::SolveTwoBoneIKLanes(limbs);
    for (size_t i = 0; i < 4; ++i) {
      const Transform* bones[][2] = {
          {lanes[i].upper, alone[i].upper}, {lanes[i].lower, alone[i].lower}, {lanes[i].end, alone[i].end}};
      for (const auto& b : bones) {
        Quat got = b[0]->localRotation(), want = b[1]->localRotation();
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(got[c], want[c], 1e-5f) << "lane " << i << " " << b[0]->gameObject().name();
      }
      EXPECT_LT(glm::length(lanes[i].end->position() - alone[i].end->position()), 1e-5f) << "lane " << i;
    }
    // The lane given no bones, and the one with no weight, bent nothing of theirs.
    for (size_t i = 0; i < 4; ++i)
      if (!goals[i].bones || (goals[i].weight <= 0.0f && goals[i].rotationWeight <= 0.0f)) {
        EXPECT_EQ(lanes[i].upper->localRotation(), upperBefore[i]) << "lane " << i;
        EXPECT_EQ(lanes[i].end->localRotation(), endBefore[i]) << "lane " << i;
      }
  }
}

}  // namespace
