// Clip sampling played on from frame to frame (shared timelines, remembered keys) gives exactly what a
// fresh search at each time gives, through loops, jumps back and times outside the keys; and sampled four
// rotations at a time, what it gives one at a time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/mathf.h"

namespace {

using engine::AnimationChannel;
using engine::NodePose;
using engine::Vec4;

AnimationChannel Channel(int node, AnimationChannel::Path path, std::vector<float> times, std::vector<Vec4> values) {
  AnimationChannel c;
  c.node = node;
  c.path = path;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

TEST(ClipSamplingTest, ACursorPlayedOnSamplesAsAFreshSearchDoes) {
  using Path = AnimationChannel::Path;
  engine::ModelAnimation clip;
  std::vector<float> even{0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
  std::vector<Vec4> turns{{0, 0, 0, 1}, {0, 0.2f, 0, 0.98f}, {0, 0.5f, 0, 0.866f}, {0.3f, 0, 0, 0.954f}, {0, 0, 0, 1}};
  clip.channels.push_back(Channel(0, Path::Rotation, even, turns));
  clip.channels.push_back(Channel(1, Path::Translation, even, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}}));
  // Keys of their own, a still bone, and a step channel sharing the first timeline.
  clip.channels.push_back(Channel(2, Path::Scale, {0.25f, 1.75f}, {{1, 1, 1, 0}, {2, 3, 4, 0}}));
  clip.channels.push_back(Channel(3, Path::Rotation, {0.0f, 2.0f}, {{0, 0, 0.6f, 0.8f}, {0, 0, 0.6f, 0.8f}}));
  AnimationChannel step = Channel(4, Path::Translation, even, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}});
  step.interpolation = AnimationChannel::Interpolation::Step;
  clip.channels.push_back(step);
  clip.duration = 2.0f;

  engine::ClipCursor cursor;
  cursor.Prepare(clip);
  ASSERT_EQ(cursor.timelines.size(), 2u);  // the shared one and the scale's; the still bone needs none
  EXPECT_EQ(cursor.timelineOf[3], engine::ClipCursor::kSteady);

  float times[] = {0.0f, 0.1f, 0.45f, 0.5f, 0.9f, 1.2f, 1.99f, 2.0f, 2.5f, 0.05f, 1.7f, 0.3f, -1.0f, 0.6f};
  for (float weight : {1.0f, 0.4f}) {
    for (float t : times) {
      std::vector<NodePose> played(5), fresh(5);
      std::vector<std::uint8_t> touched(5, 0);
      engine::SampleClip(clip, t, played, weight, touched, &cursor);
      engine::SampleClip(clip, t, fresh, weight);
      for (size_t n = 0; n < played.size(); ++n) {
        EXPECT_EQ(played[n].position, fresh[n].position) << "t " << t << " node " << n;
        EXPECT_EQ(played[n].rotation, fresh[n].rotation) << "t " << t << " node " << n;
        EXPECT_EQ(played[n].scale, fresh[n].scale) << "t " << t << " node " << n;
        EXPECT_EQ(touched[n], 1) << n;
      }
    }
  }
  // Spot values: halfway into the second half-second, the step holds its key, the still bone its pose.
  std::vector<NodePose> pose(5);
  engine::SampleClip(clip, 0.75f, pose, 1.0f, {}, &cursor);
  EXPECT_FLOAT_EQ(pose[1].position.y, 0.5f);
  EXPECT_FLOAT_EQ(pose[4].position.x, 1.0f);
  EXPECT_FLOAT_EQ(pose[3].rotation.z, 0.6f);
  EXPECT_FLOAT_EQ(pose[2].scale.x, 1.0f + 0.5f / 1.5f);
}

// Two clips mixed in layers as the Animation mixes them, into a pose whose rotations lie four nodes to a
// lane: every node as the one-at-a-time sampling leaves it. The clips cover odd numbers of nodes across
// groups of four, hold some still, skip some, turn one node twice, mix keys far apart (the long way round),
// and carry a stepped and a cubic rotation beside the linear ones.
TEST(ClipSamplingTest, RotationsSampledFourAtATimeMatchOneAtATime) {
  using Path = AnimationChannel::Path;
  using engine::Quat;
  constexpr size_t kNodes = 11;
  std::vector<float> even{0.0f, 0.5f, 1.0f, 1.5f};
  auto turn = [](float x, float y, float z) {
    Quat q = engine::mathf::Euler(x, y, z);
    return Vec4(q.x, q.y, q.z, q.w);
  };
  engine::ModelAnimation base, over;
  for (int node : {0, 1, 2, 4, 5, 6, 7, 9}) {  // 3, 8 and 10 are never turned by it
    float f = static_cast<float>(node);
    base.channels.push_back(
        Channel(node, Path::Rotation, even,
                {turn(f, 2 * f, 0), turn(f + 3, 2 * f, 1), turn(f + 1, 2 * f - 4, 2), turn(f, 0, 0)}));
  }
  base.channels.push_back(
      Channel(2, Path::Translation, even, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}}));
  base.channels[3].values.assign(4, turn(10, 20, 30));  // node 4 held still
  base.channels.push_back(
      Channel(5, Path::Rotation, even, {turn(0, 90, 0), turn(0, 0, 0), turn(0, 0, 0), turn(0, 0, 0)}));
  base.duration = 1.5f;
  // Keys of its own, far apart, a held node alone in its group, a stepped and a cubic rotation.
  over.channels.push_back(Channel(1, Path::Rotation, {0.0f, 1.0f}, {turn(0, 0, 0), turn(0, 170, 0)}));
  over.channels.push_back(Channel(6, Path::Rotation, {0.0f, 1.0f}, {turn(-40, 0, 0), turn(60, 10, 0)}));
  over.channels.push_back(Channel(10, Path::Rotation, {0.0f, 1.0f}, {turn(5, 5, 5), turn(5, 5, 5)}));
  AnimationChannel stepped = Channel(0, Path::Rotation, {0.0f, 1.0f}, {turn(30, 0, 0), turn(0, 30, 0)});
  stepped.interpolation = AnimationChannel::Interpolation::Step;
  over.channels.push_back(stepped);
  AnimationChannel cubic =
      Channel(9, Path::Rotation, {0.0f, 1.0f},
              {turn(0, 0, 0), turn(0, 0, 0), turn(0, 0, 0), turn(0, 0, 0), turn(20, 40, 0), turn(0, 0, 0)});
  cubic.interpolation = AnimationChannel::Interpolation::CubicSpline;
  over.channels.push_back(cubic);
  over.duration = 1.0f;

  engine::ClipCursor baseCursor, overCursor;
  baseCursor.Prepare(base);
  overCursor.Prepare(over);
  std::vector<NodePose> rest(kNodes);
  for (size_t n = 0; n < kNodes; ++n) rest[n].rotation = engine::mathf::Euler(static_cast<float>(n), 0, 3);
  for (float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.2f, 1.5f, 2.0f}) {
    for (std::array<float, 2> weights : {std::array{1.0f, 0.6f}, std::array{0.3f, 1.0f}, std::array{1.0f, 0.0f}}) {
      std::vector<NodePose> one = rest, lanes = rest;
      std::vector<engine::Quatx4> turns((kNodes + 3) / 4);
      for (size_t n = 0; n < kNodes; ++n) engine::Put(turns[n / 4], static_cast<int>(n % 4), rest[n].rotation);
      std::vector<std::uint8_t> touchedOne(kNodes, 0), touchedLanes(12, 0);
      engine::SampleClip(base, t, one, weights[0], touchedOne);
      engine::SampleClip(over, t, one, weights[1], touchedOne);
      engine::SampleClipLanes(base, t, lanes, turns, weights[0], touchedLanes, &baseCursor);
      engine::SampleClipLanes(over, t, lanes, turns, weights[1], touchedLanes, &overCursor);
      for (size_t n = 0; n < kNodes; ++n) {
        std::string at = "t " + std::to_string(t) + " w " + std::to_string(weights[1]) + " node " + std::to_string(n);
        Quat q = engine::LaneOf(turns[n / 4], static_cast<int>(n % 4));
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], one[n].rotation[c], 1e-5f) << at;
        EXPECT_EQ(lanes[n].position, one[n].position) << at;
        EXPECT_EQ(touchedLanes[n], touchedOne[n]) << at;
      }
    }
  }
}

}  // namespace
