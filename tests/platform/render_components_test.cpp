// The render components without a renderer: particles simulate on the game clock, run-time meshes check
// their arrays, cameras project, lights and settings read from scene data, the renderer's list follows
// enabling and destruction, and the procedural shapes are wound to face outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gl/shape_meshes.h"
#include "platform/render.h"
#include "platform/time.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Checks the state of render components directly, with no window or GL context. Most scene tests
// load a small JSON scene, advance it with Step or StepSeconds, and read the component or the
// static lists back; the mesh tests work on plain Mesh objects. Restart gives a fresh world, and
// references into the old one must not be used after it. The RenderShapesTest cases at the end
// need no world and test the geometry builders alone.
class RenderComponentsTest : public testing_support::SceneFixture {
 protected:
  // Pastes the fields into the JSON after a comma, so they must hold at least one entry. The
  // returned reference belongs to the loaded world and ends with it.
  engine::ParticleSystem& Particles(const std::string& fields, const std::string& rotation = "[0, 0, 0]") {
    auto roots = Load(R"({"objects":[{"name":"Fx","rotation":)" + rotation +
                      R"(,"components":[{"type":"ParticleSystem",)" + fields + "}]}]}");
    return *roots.at(0)->GetComponent<engine::ParticleSystem>();
  }
};

TEST_F(RenderComponentsTest, ParticlesAreEmittedAtTheirRateUpToTheirLimit) {
  struct Case {
    const char* fields;
    double seconds;
    int expected;
  };
  // The count is rate times time, held down by maxParticles and by lifetime. At 30 per second with
  // a 0.5 s life, only the last half second's 15 are still alive after 2 s.
  const std::vector<Case> cases = {
      {R"("emissionRate": 30, "startLifetime": 10, "maxParticles": 100)", 1.0, 30},
      {R"("emissionRate": 30, "startLifetime": 10, "maxParticles": 100)", 2.0, 60},
      {R"("emissionRate": 1000, "startLifetime": 10, "maxParticles": 50)", 1.0, 50},
      {R"("emissionRate": 30, "startLifetime": 0.5, "maxParticles": 100)", 2.0, 15},
      {R"("emissionRate": 30, "emissionEnabled": false, "maxParticles": 100)", 1.0, 0},
      {R"("emissionRate": 30, "playOnAwake": false, "maxParticles": 100)", 1.0, 0},
  };
  for (const auto& c : cases) {
    // Drops the previous row's system, so each row starts from an empty world.
    Restart();
    auto& fx = Particles(c.fields);
    StepSeconds(c.seconds);
    // One particle of slack, as a birth or death may fall on either side of the last step.
    EXPECT_NEAR(fx.particleCount(), c.expected, 1) << c.fields << " for " << c.seconds << " s";
  }
}

TEST_F(RenderComponentsTest, SlowMotionSlowsParticlesToo) {
  auto& fx = Particles(R"("emissionRate": 30, "startLifetime": 10)");
  engine::Time::setTimeScale(0.25f);
  StepSeconds(2.0);
  // 2 s at a quarter speed is 0.5 s of game time, and 30 per second gives 15.
  EXPECT_NEAR(fx.particleCount(), 15, 1);
}

TEST_F(RenderComponentsTest, StoppedSystemLetsItsParticlesFinishTheirLife) {
  auto& fx = Particles(R"("emissionRate": 40, "startLifetime": 0.5)");
  StepSeconds(0.4);
  // About 16 are expected after 0.4 s at 40 per second; none has reached its 0.5 s life yet.
  ASSERT_GT(fx.particleCount(), 10);
  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  int left = fx.particleCount();
  // The oldest particle is now at most 0.45 s old, so live ones must remain.
  StepSeconds(0.05);
  EXPECT_LE(fx.particleCount(), left) << "no new ones";
  EXPECT_GT(fx.particleCount(), 0) << "the live ones stay";
  // Brings the time since Stop to 0.55 s, longer than the 0.5 s life of even the last particle
  // born.
  StepSeconds(0.5);
  EXPECT_EQ(fx.particleCount(), 0);
  fx.Play();
  StepSeconds(0.25);
  EXPECT_GT(fx.particleCount(), 0);
  // With true the live particles go at once, without a step in between.
  fx.Stop(true);
  EXPECT_EQ(fx.particleCount(), 0);
}

TEST_F(RenderComponentsTest, ParticlesLeaveAlongForwardAndFall) {
  // Turned to face +x, no cone: every particle flies straight along x and gravity pulls it down.
  auto& fx = Particles(R"("emissionRate": 0, "startSpeed": 2, "coneAngle": 0, "gravityModifier": 1,
                          "startColor": [1, 0, 0, 1], "startSize": 0.5, "endSizeFactor": 3, "startLifetime": 2)",
                       "[0, 90, 0]");
  // The emission rate is 0, so this is the only particle and the count below is exact.
  fx.Emit(1);
  // Advances the system by hand instead of through the game clock, so the numbers below follow
  // from 0.5 s exactly.
  fx.Simulate(0.5f);
  ASSERT_EQ(fx.particleCount(), 1);
  const auto& p = fx.particles()[0];
  // Speed 2 for 0.5 s is 1 along x, as the 90 degree turn about y carries forward from +z to +x.
  EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
  // Only the sign is checked, because the exact drop depends on how the step is integrated.
  EXPECT_LT(p.position.y, 0.0f);
  // Age 0.5 of 2 s is 0.25, so the factor is 1 + (3 - 1) * 0.25 = 1.5 and the size 0.75. Alpha
  // falls the same way, from 1 to 0.75.
  EXPECT_NEAR(p.size, 0.5f * 1.5f, 1e-4f) << "a quarter through its life, a quarter of the way to three times";
  EXPECT_NEAR(p.color.a, 0.75f, 1e-4f) << "fading out over its life";
  fx.startColor = Vec4(0, 0, 1, 1);
  fx.Emit(1);
  EXPECT_EQ(fx.particles()[1].color, Vec4(0, 0, 1, 1)) << "a new start colour is for new particles";
  EXPECT_EQ(fx.particles()[0].color.r, 1.0f);
}

TEST_F(RenderComponentsTest, ConeKeepsParticlesWithinItsAngle) {
  auto& fx = Particles(R"("emissionRate": 0, "startSpeed": 1, "coneAngle": 20, "maxParticles": 200)");
  fx.Emit(200);
  float smallestCos = 1.0f;
  // The system is not turned, so its axis is +z and the z of a unit velocity is the cosine of its
  // angle to that axis. The smallest cosine is the widest angle.
  for (const auto& p : fx.particles()) smallestCos = std::min(smallestCos, glm::normalize(p.velocity).z);
  EXPECT_GE(smallestCos, std::cos(20.0f * engine::mathf::kDeg2Rad) - 1e-4f);
  // At least one of the 200 must lie more than 10 degrees off the axis; a cone that sent
  // everything straight ahead would pass the first check alone.
  EXPECT_LT(smallestCos, std::cos(10.0f * engine::mathf::kDeg2Rad)) << "and they do spread";
}

TEST_F(RenderComponentsTest, MeshArraysMustFitTogether) {
  struct Case {
    const char* name;
    std::vector<Vec3> normals;
    std::vector<Vec4> colors;
    std::vector<int> triangles;
    bool valid;
  };
  // Every row uses the same four vertices, so valid indices run from 0 to 3. Normals and colours
  // may be empty, but otherwise need one entry per vertex.
  const std::vector<Case> cases = {
      {"positions and triangles", {}, {}, {0, 1, 2, 2, 1, 3}, true},
      {"a normal per vertex", {Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0)}, {}, {0, 1, 2}, true},
      {"too few normals", {Vec3(0, 1, 0)}, {}, {0, 1, 2}, false},
      {"too many colours", {}, std::vector<Vec4>(5, Vec4(1)), {0, 1, 2}, false},
      {"an index past the vertices", {}, {}, {0, 1, 4}, false},
      {"a negative index", {}, {}, {0, -1, 2}, false},
      {"triangles not in threes", {}, {}, {0, 1, 2, 3}, false},
  };
  for (const auto& c : cases) {
    engine::Mesh mesh;
    std::vector<Vec3> quad = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1)};
    mesh.SetVertices(quad);
    mesh.SetNormals(c.normals);
    mesh.SetColors(c.colors);
    mesh.SetTriangles(c.triangles);
    EXPECT_EQ(mesh.IsValid(), c.valid) << c.name;
  }
}

TEST_F(RenderComponentsTest, RebuildingAMeshBumpsItsVersionAndKeepsItsStorage) {
  engine::Mesh mesh;
  std::vector<Vec3> big(100, Vec3(0)), small(10, Vec3(0));
  mesh.SetVertices(big);
  auto version = mesh.version();
  // Kept to compare addresses: going from 100 to 10 vertices must reuse the same buffer.
  const Vec3* storage = mesh.vertices().data();
  mesh.SetVertices(small);
  EXPECT_GT(mesh.version(), version);
  EXPECT_EQ(mesh.vertices().data(), storage) << "rebuilding smaller must not allocate";
  EXPECT_NE(engine::Mesh().id(), mesh.id());
}

TEST_F(RenderComponentsTest, CameraProjectsOntoTheScreen) {
  // Set before projecting, as the expected pixels and the aspect ratio both come from this size.
  engine::Screen::SetSize(1280, 720);
  auto roots =
      Load(R"({"objects":[{"name":"Cam","position":[0,1,0],"components":[{"type":"Camera","fieldOfView":60}]}]})");
  auto& camera = *roots.at(0)->GetComponent<engine::Camera>();
  struct Case {
    Vec3 world;
    Vec3 expected;  // pixels from the bottom left, distance in front
  };
  // Half the visible height 10 units ahead for a 60 degree vertical field of view, about 5.77. A
  // point that far above the camera lands on the top row, 720; times 1280/720, about 10.26 to the
  // side, it lands on the right edge.
  float top = std::tan(30.0f * engine::mathf::kDeg2Rad) * 10.0f;
  const std::vector<Case> cases = {
      {Vec3(0, 1, 10), Vec3(640, 360, 10)},
      {Vec3(0, 1 + top, 10), Vec3(640, 720, 10)},
      {Vec3(0, 1 - top, 10), Vec3(640, 0, 10)},
      {Vec3(top * 1280.0f / 720.0f, 1, 10), Vec3(1280, 360, 10)},
  };
  for (const auto& c : cases) {
    Vec3 p = camera.WorldToScreenPoint(c.world);
    EXPECT_NEAR(p.x, c.expected.x, 0.05f);
    EXPECT_NEAR(p.y, c.expected.y, 0.05f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
  }
  // The sign of z is how a caller can tell a point behind the camera from one in front.
  EXPECT_LT(camera.WorldToScreenPoint(Vec3(0, 1, -5)).z, 0.0f) << "behind the camera";
  camera.transform().setEulerAngles(Vec3(0, 90, 0));  // now looking along +x: +z is on the left
  EXPECT_LT(camera.WorldToScreenPoint(Vec3(10, 1, 3)).x, 640.0f);
}

TEST_F(RenderComponentsTest, SceneDataSetsLightKindAndRenderSettings) {
  auto roots = Load(R"({"objects":[
      {"name":"Lamp","components":[{"type":"Light","lightType":2,"spotAngle":40,"range":5}]},
      {"name":"Look","components":[{"type":"RenderSettings","fog":false,"skyColor":[0,0,1]}]}]})");
  auto& light = *roots.at(0)->GetComponent<engine::Light>();
  EXPECT_EQ(light.type, engine::LightType::Spot);
  EXPECT_FLOAT_EQ(light.spotAngle, 40.0f);
  EXPECT_FALSE(engine::RenderSettings::Active().fog);
  EXPECT_EQ(engine::RenderSettings::Active().skyColor, Vec3(0, 0, 1));
  engine::Destroy(roots.at(1));
  // Destroy is followed by a step before the check, so the removal has taken effect.
  Step();
  EXPECT_TRUE(engine::RenderSettings::Active().fog) << "back to the defaults once the scene's are gone";
}

TEST_F(RenderComponentsTest, TheRenderersListFollowsActivationAndDestruction) {
  auto roots = Load(R"({"objects":[
      {"name":"A","components":[{"type":"MeshRenderer"}]},
      {"name":"B","components":[{"type":"MeshRenderer"},{"type":"Camera","depth":2}]},
      {"name":"C","components":[{"type":"Camera","depth":1}]}]})");
  // Held by reference on purpose: the later checks watch this same list change.
  const auto& list = engine::RenderScene::renderers();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(engine::Camera::main()->gameObject().name(), "B");
  roots[1]->SetActive(false);
  // No Step in between: switching an object off takes it out of the list at once, and its camera
  // stops being the main one.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(engine::Camera::main()->gameObject().name(), "C");
  roots[1]->SetActive(true);
  roots[0]->GetComponent<engine::MeshRenderer>()->setEnabled(false);
  // B's renderer is back and A's is out, so the count is 1 again but for the other object.
  EXPECT_EQ(list.size(), 1u);
  engine::Destroy(roots[1]);
  Step();
  // B is destroyed and A still disabled, so nothing is left to draw.
  EXPECT_TRUE(list.empty());
  Restart();
  EXPECT_TRUE(engine::RenderScene::cameras().empty()) << "a world torn down leaves nothing behind";
}

TEST(RenderShapesTest, EveryTriangleFacesTheWayItsNormalsDo) {
  using engine::gl::UnitShape;
  // Runs up to Count, so a shape added before it is checked without touching this test.
  for (int s = 0; s < static_cast<int>(UnitShape::Count); ++s) {
    auto mesh = engine::gl::BuildUnitShape(static_cast<UnitShape>(s));
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const auto& a = mesh.vertices[mesh.indices[i]];
      const auto& b = mesh.vertices[mesh.indices[i + 1]];
      const auto& c = mesh.vertices[mesh.indices[i + 2]];
      // The length of the cross is twice the triangle's area, so zero means a collapsed triangle,
      // which faces nowhere and would make the test against the normals meaningless.
      Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "shape " << s << " has a degenerate triangle";
      // Front faces wind clockwise seen from outside, which in these terms puts the cross along the normal.
      for (const auto* v : {&a, &b, &c})
        ASSERT_GT(glm::dot(face, v->normal), 0.0f) << "shape " << s << " tri " << i / 3;
    }
  }
}

TEST(RenderShapesTest, ShapesFillTheirSize) {
  using engine::MeshShape;
  struct Case {
    MeshShape shape;
    Vec3 size;
    int pieces;
    Vec3 low, high;  // the extent of the drawn pieces
  };
  // Box and capsule are centred on the origin, while wedge and plane start at y = 0 and the plane
  // ignores its height of 3. A capsule taller than it is wide takes three pieces. At 0.6 high and
  // 1 wide it takes two, flattened to reach only 0.3 up and down.
  const std::vector<Case> cases = {
      {MeshShape::Box, Vec3(2, 1, 4), 1, Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2)},
      {MeshShape::Wedge, Vec3(2, 1, 4), 1, Vec3(-1, 0, -2), Vec3(1, 1, 2)},
      {MeshShape::Plane, Vec3(10, 3, 6), 1, Vec3(-5, 0, -3), Vec3(5, 0, 3)},
      {MeshShape::Capsule, Vec3(0.5f, 2, 0.5f), 3, Vec3(-0.25f, -1, -0.25f), Vec3(0.25f, 1, 0.25f)},
      {MeshShape::Capsule, Vec3(1, 0.6f, 1), 2, Vec3(-0.5f, -0.3f, -0.5f), Vec3(0.5f, 0.3f, 0.5f)},
  };
  for (const auto& c : cases) {
    std::array<engine::gl::ShapePiece, 3> pieces;
    int n = engine::gl::ShapePieces(c.shape, c.size, Vec3(0), pieces);
    ASSERT_EQ(n, c.pieces) << static_cast<int>(c.shape);
    // Starts inside out, so the first vertex replaces both bounds.
    Vec3 low(1e9f), high(-1e9f);
    for (int i = 0; i < n; ++i) {
      // The loop keeps the whole returned mesh alive because vertices is a data member of it;
      // going through an accessor function could leave a dangling reference.
      for (const auto& v : engine::gl::BuildUnitShape(pieces[static_cast<size_t>(i)].shape).vertices) {
        // The w of 1 lets the piece's offset apply as well as its scale.
        Vec3 p = Vec3(pieces[static_cast<size_t>(i)].local * Vec4(v.position, 1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
      }
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(low[k], c.low[k], 1e-4f) << static_cast<int>(c.shape) << " axis " << k;
      EXPECT_NEAR(high[k], c.high[k], 1e-4f) << static_cast<int>(c.shape) << " axis " << k;
    }
  }
}

}  // namespace
