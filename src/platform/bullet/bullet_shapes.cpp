// Bullet shapes from collider descriptions, including triangle meshes of the procedural render shapes.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <cmath>

#include "platform/bullet/bullet_world.h"

namespace engine {
namespace {

// BuildShape turns a collider description and a scale into a Bullet shape held by the
// ColliderData. Boxes, spheres and capsules map to Bullet primitives, while meshes are first
// generated into a MeshBuilder as points and index triples. From there a convex request uses only
// the points, as a hull, and any other keeps the triangles in a static mesh. ShapeVolume works
// from the description alone and needs no built shape. Generated rings have kSegments points each,
// which the cylinder's cap indices depend on.
constexpr int kSegments = 16;

struct MeshBuilder {
  std::vector<btVector3> points;
  std::vector<std::array<int, 3>> triangles;
  int Add(float x, float y, float z) {
    points.emplace_back(x, y, z);
    return static_cast<int>(points.size()) - 1;
  }
  void Tri(int a, int b, int c) { triangles.push_back({a, b, c}); }
  void Quad(int a, int b, int c, int d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
};

// A box, or a wedge whose top face slopes from the bottom at -z to the top at +z (centred like the box).
void BuildBox(MeshBuilder& m, const Vec3& h, bool wedge) {
  int v[8];
  // The bits of i pick the sign of x, y and z, so corner 5 is (+x, -y, +z). For a wedge, corners 2
  // and 3 land on 0 and 1, which flattens the -z face to nothing and turns the +y face into the
  // slope.
  for (int i = 0; i < 8; ++i) {
    float x = (i & 1) ? h.x : -h.x;
    float y = (i & 2) ? h.y : -h.y;
    float z = (i & 4) ? h.z : -h.z;
    if (wedge && (i & 2) && !(i & 4)) y = -h.y;  // the top edge at -z comes down to the bottom
    v[i] = m.Add(x, y, z);
  }
  m.Quad(v[0], v[1], v[3], v[2]);  // -z
  m.Quad(v[4], v[6], v[7], v[5]);  // +z
  m.Quad(v[0], v[2], v[6], v[4]);  // -x
  m.Quad(v[1], v[5], v[7], v[3]);  // +x
  m.Quad(v[0], v[4], v[5], v[1]);  // -y
  m.Quad(v[2], v[3], v[7], v[6]);  // +y
}

// Rings of an ellipsoid-like surface of revolution about y: radius(t) and height(t) for t in 0..1.
template <class Profile>
void BuildRevolved(MeshBuilder& m, const Vec3& h, int rings, Profile profile) {
  std::vector<int> previous;
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings);
    auto [radius, y] = profile(t);
    std::vector<int> ring;
    for (int s = 0; s < kSegments; ++s) {
      float a = 2.0f * mathf::kPi * static_cast<float>(s) / kSegments;
      ring.push_back(m.Add(std::cos(a) * radius * h.x, y, std::sin(a) * radius * h.z));
    }
    if (!previous.empty())
      for (int s = 0; s < kSegments; ++s) {
        // The wrap joins the last segment back to the first, closing the surface without duplicate
        // seam points.
        int n = (s + 1) % kSegments;
        m.Quad(previous[s], previous[n], ring[n], ring[s]);
      }
    previous = std::move(ring);
  }
}

void BuildCylinder(MeshBuilder& m, const Vec3& h) {
  BuildRevolved(m, h, 1, [&](float t) { return std::pair{1.0f, -h.y + 2.0f * h.y * t}; });
  // The ring indices below are absolute, so the builder must be empty on entry; the two centres
  // then become vertices 32 and 33.
  int bottom = m.Add(0, -h.y, 0), top = m.Add(0, h.y, 0);
  for (int s = 0; s < kSegments; ++s) {
    int n = (s + 1) % kSegments;
    m.Tri(bottom, n, s);            // bottom ring is vertices 0..15
    m.Tri(top, kSegments + s, kSegments + n);  // top ring 16..31
  }
}

void BuildMesh(MeshBuilder& m, MeshShape shape, const Vec3& size) {
  Vec3 h = size * 0.5f;
  switch (shape) {
    case MeshShape::Box: BuildBox(m, h, false); break;
    case MeshShape::Wedge: BuildBox(m, h, true); break;
    case MeshShape::Cylinder: BuildCylinder(m, h); break;
    case MeshShape::Sphere:
      BuildRevolved(m, h, 12, [&](float t) {
        float a = mathf::kPi * t;
        return std::pair{std::sin(a), -std::cos(a) * h.y};
      });
      break;
    case MeshShape::Capsule: {
      // Hemispheres of radius h.x on a cylinder; total height size.y.
      float cap = std::min(h.x, h.y);
      // With h.x = 0.5 and h.y = 1, cap and straight are both 0.5, so y runs from -1 to 1. The
      // jump in offset at t = 0.5 makes the strip between rings 5 and 6 span the straight part. A
      // capsule wider than it is tall gets straight = 0.
      float straight = h.y - cap;
      BuildRevolved(m, h, 12, [&](float t) {
        float a = mathf::kPi * t;
        float y = -std::cos(a) * cap + (t < 0.5f ? -straight : straight);
        return std::pair{std::sin(a), y};
      });
      break;
    }
    case MeshShape::Plane: {
      int a = m.Add(-h.x, 0, -h.z), b = m.Add(h.x, 0, -h.z), c = m.Add(h.x, 0, h.z), d = m.Add(-h.x, 0, h.z);
      m.Quad(a, d, c, b);
      break;
    }
  }
}

}  // namespace

float ShapeVolume(const Collider::Shape& s, const Vec3& scale) {
  using K = Collider::Shape::Kind;
  float sc = std::fabs(scale.x * scale.y * scale.z);
  switch (s.kind) {
    // The floor keeps the result above zero for flat or zero-scaled shapes; the other kinds do the
    // same.
    case K::Box: return std::max(1e-6f, std::fabs(s.size.x * s.size.y * s.size.z) * sc);
    case K::Sphere: return std::max(1e-6f, 4.18879f * s.radius * s.radius * s.radius * sc);
    case K::Capsule: {
      float straight = std::max(0.0f, s.height - 2.0f * s.radius);
      return std::max(1e-6f, (mathf::kPi * s.radius * s.radius * straight + 4.18879f * s.radius * s.radius * s.radius) * sc);
    }
    // Meshes are estimated as a fixed share of their bounding box, whatever the MeshShape: a size
    // of 1 x 2 x 3 at unit scale gives 3.6.
    case K::Mesh: return std::max(1e-6f, std::fabs(s.size.x * s.size.y * s.size.z) * sc * 0.6f);
  }
  return 1e-6f;
}

void BuildShape(physics_detail::ColliderData& c, const Collider::Shape& s, const Vec3& scale, bool convex) {
  using K = Collider::Shape::Kind;
  Vec3 a(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
  c.triangles.reset();
  switch (s.kind) {
    case K::Box: {
      Vec3 h = glm::max(s.size * a * 0.5f, Vec3(0.001f));
      c.shape = std::make_unique<btBoxShape>(ToBt(h));
      break;
    }
    case K::Sphere:
      c.shape = std::make_unique<btSphereShape>(std::max(0.001f, s.radius * std::max({a.x, a.y, a.z})));
      break;
    case K::Capsule: {
      int axis = std::clamp(s.direction, 0, 2);
      float along = a[axis];
      float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
      float r = std::max(0.001f, s.radius * across);
      // Bullet's capsule height excludes the caps. For direction 1, radius 0.5, height 2 and scale
      // (1, 3, 2), r is 1 and straight is 6 - 2 = 4; a capsule too short for its caps becomes a
      // sphere.
      float straight = std::max(0.0f, s.height * along - 2.0f * r);
      if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, straight);
      else if (axis == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
      else c.shape = std::make_unique<btCapsuleShape>(r, straight);
      break;
    }
    case K::Mesh: {
      MeshBuilder m;
      BuildMesh(m, s.mesh, s.size * a);
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, so recalcLocalAabb has to follow once the
        // points are in.
        for (const auto& p : m.points) hull->addPoint(p, false);
        hull->recalcLocalAabb();
        c.shape = std::move(hull);
      } else {
        // The Bullet shape only points at this triangle data and does not own it, so c.triangles
        // must live as long as c.shape.
        c.triangles = std::make_unique<btTriangleMesh>();
        for (const auto& t : m.triangles) c.triangles->addTriangle(m.points[t[0]], m.points[t[1]], m.points[t[2]]);
        c.shape = std::make_unique<btBvhTriangleMeshShape>(c.triangles.get(), true);
      }
      break;
    }
  }
  // SyncIn compares builtShape with the component's current shape to decide on a rebuild. The
  // centre is not baked into the Bullet shape: the step code places it as builtScale *
  // builtShape.center, so the scale is kept here with its signs.
  c.builtShape = s;
  c.builtScale = scale;
  c.builtConvex = convex;
}

}  // namespace engine
