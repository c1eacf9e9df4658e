// The skid-mark ring buffer and the mesh it builds: clamping, overwriting, dropped segments and the
// four-vertex, six-index layout of one segment.
#include <gtest/gtest.h>

#include "bike/skidmarks.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec3;
using engine::Vec4;

class SkidmarksTest : public testing_support::SceneFixture {
 protected:
  Skidmarks& Make(int maxMarks = 1024) {
    auto roots = Load(R"({"objects":[{"name":"Skidmarks","position":[3,0,0],"components":[{"type":"MeshFilter"},
        {"type":"MeshRenderer","material":{"transparent":true}},{"type":"Skidmarks","maxMarks":)" +
                      std::to_string(maxMarks) + "}]}]}");
    return *roots.at(0)->GetComponent<Skidmarks>();
  }
};

TEST_F(SkidmarksTest, IntensityIsRefusedBelowZeroAndClampedAboveOne) {
  Skidmarks& marks = Make();
  EXPECT_EQ(marks.AddSkidMark(Vec3(0), Vec3(0, 1, 0), -0.1f, -1), -1);
  EXPECT_EQ(marks.numMarks, 0);
  EXPECT_FALSE(marks.updated);
  EXPECT_EQ(marks.AddSkidMark(Vec3(0), Vec3(0, 1, 0), 3.0f, -1), 0);
  EXPECT_FLOAT_EQ(marks.skidmarks[0].intensity, 1.0f);
  EXPECT_FLOAT_EQ(marks.skidmarks[0].pos.y, 0.02f);  // lifted by groundOffset along the normal
  EXPECT_TRUE(marks.updated);
}

TEST_F(SkidmarksTest, OneSegmentHasFourVerticesTwoTrianglesAndTheSecondPointsEdges) {
  Skidmarks& marks = Make();
  Step();  // its first frame moves it to the origin: the vertices are world positions
  EXPECT_EQ(marks.transform().position(), Vec3(0));
  int first = marks.AddSkidMark(Vec3(0, 0, 0), Vec3(0, 1, 0), 0.4f, -1);
  marks.AddSkidMark(Vec3(0, 0, 1), Vec3(0, 1, 0), 0.8f, first);
  Step();
  EXPECT_FALSE(marks.updated);
  const engine::Mesh& m = *marks.mesh();
  ASSERT_EQ(m.vertexCount(), 4);
  ASSERT_TRUE(m.IsValid());
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 2, 1, 2, 3, 1}));
  // Travel along +z on flat ground: side = cross(+z, up) = -x, so the left edge is at -x.
  const float half = 0.275f * 0.5f;
  EXPECT_NEAR(m.vertices()[2].x, -half, 1e-5f);
  EXPECT_NEAR(m.vertices()[3].x, half, 1e-5f);
  EXPECT_NEAR(m.vertices()[2].z, 1.0f, 1e-5f);
  // The ribbon's first point takes the second point's edges.
  EXPECT_EQ(m.vertices()[0], m.vertices()[2]);
  EXPECT_EQ(m.vertices()[1], m.vertices()[3]);
  EXPECT_EQ(m.tangents()[0], Vec4(-1, 0, 0, 1));
  EXPECT_FLOAT_EQ(m.colors()[0].a, 0.4f);
  EXPECT_FLOAT_EQ(m.colors()[3].a, 0.8f);
  EXPECT_EQ(m.colors()[3], Vec4(0, 0, 0, 0.8f));
  EXPECT_EQ(m.uv()[1], engine::Vec2(1, 0));
  EXPECT_EQ(m.uv()[2], engine::Vec2(0, 1));
  EXPECT_EQ(m.normals()[2], Vec3(0, 1, 0));
}

TEST_F(SkidmarksTest, TheRingOverwritesItsOldestPointAndDropsSegmentsThatLostTheirStart) {
  Skidmarks& marks = Make();
  // One long ribbon of 1025 points: the last overwrites section 0.
  int last = -1;
  for (int i = 0; i < 1025; ++i) last = marks.AddSkidMark(Vec3(0, 0, static_cast<float>(i)), Vec3(0, 1, 0), 0.5f, last);
  EXPECT_EQ(last, 1024);
  EXPECT_EQ(marks.numMarks, 1025);
  EXPECT_FLOAT_EQ(marks.skidmarks[0].pos.z, 1024.0f);
  EXPECT_EQ(marks.skidmarks[0].lastIndex, 1023);
  marks.RebuildMesh();
  // A segment counts while its previous point's index is above numMarks - maxMarks (1 here): point 1 lost
  // point 0, and point 2's segment from index 1 is at that limit, so the 1022 segments of points 3..1024 stay.
  EXPECT_EQ(marks.liveSegments(), 1022);
  EXPECT_EQ(marks.mesh()->vertexCount(), 4 * 1022);
  EXPECT_EQ(static_cast<int>(marks.mesh()->triangles().size()), 6 * 1022);
  // Nothing refers to an overwritten point: every segment is shorter than two metres.
  const auto& v = marks.mesh()->vertices();
  for (size_t s = 0; s < v.size(); s += 4) EXPECT_LT(std::fabs(v[s + 2].z - v[s].z), 2.0f) << s;
}

TEST_F(SkidmarksTest, MeshIsRebuiltOnlyInFramesThatAddedAPoint) {
  Skidmarks& marks = Make();
  int first = marks.AddSkidMark(Vec3(0), Vec3(0, 1, 0), 0.5f, -1);
  marks.AddSkidMark(Vec3(0, 0, 1), Vec3(0, 1, 0), 0.5f, first);
  Step();
  auto version = marks.mesh()->version();
  Step(3);
  EXPECT_EQ(marks.mesh()->version(), version);
  marks.AddSkidMark(Vec3(0, 0, 2), Vec3(0, 1, 0), 0.5f, 1);
  Step();
  EXPECT_NE(marks.mesh()->version(), version);
  EXPECT_EQ(marks.mesh()->vertexCount(), 8);
}

}  // namespace
