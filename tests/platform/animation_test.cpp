// Clip sampling played on from frame to frame (shared timelines, remembered keys) gives exactly what a
// fresh search at each time gives, through loops, jumps back and times outside the keys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/animation.h"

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

}  // namespace
