// Unit meshes of the procedural shapes, and how a MeshRenderer's shape maps onto them.
#include "platform/gl/shape_meshes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::gl {
namespace {

constexpr int kSegments = 16;  // around cylinders and spheres
constexpr int kRings = 10;     // pole to pole on spheres (even, so a half sphere has whole rings)

class Builder {
 public:
  explicit Builder(ShapeMesh& mesh) : mesh_(mesh) {}

  std::uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Vec2& axes) {
    mesh_.vertices.push_back({p, glm::normalize(n), uv, axes});
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }

  // Adds a triangle wound so that its front faces along `outward`, whatever order the corners come in.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const Vec3& pa = mesh_.vertices[a].position;
    Vec3 face = glm::cross(mesh_.vertices[b].position - pa, mesh_.vertices[c].position - pa);
    if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  // A vertex of a flat face: u and v run along the named axes from the shape's low corner, so a shape cut
  // into tiles keeps its texture running on across them.
  std::uint32_t FaceVertex(const Vec3& p, const Vec3& n, const Vec2& axes, const Vec3& low) {
    int u = static_cast<int>(axes.x), v = static_cast<int>(axes.y);
    return Vertex(p, n, {p[u] - low[u], p[v] - low[v]}, axes);
  }

  // A flat quad from four corners in order around its edge.
  void Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n, const Vec2& axes,
            const Vec3& low = Vec3(-0.5f)) {
    std::uint32_t a = FaceVertex(p0, n, axes, low), b = FaceVertex(p1, n, axes, low);
    std::uint32_t c = FaceVertex(p2, n, axes, low), d = FaceVertex(p3, n, axes, low);
    Triangle(a, b, c, n);
    Triangle(a, c, d, n);
  }

 private:
  ShapeMesh& mesh_;
};

void BuildBox(Builder& b) {
  const float h = 0.5f;
  b.Quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0}, {2, 1});
  b.Quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0}, {2, 1});
  b.Quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0}, {0, 2});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0}, {0, 2});
  b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1}, {0, 1});
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1}, {0, 1});
}

void BuildPlane(Builder& b) {
  const float h = 0.5f;
  b.Quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0}, {0, 2});
}

void BuildWedge(Builder& b) {
  const float h = 0.5f;
  const Vec3 low(-h, 0, -h);
  b.Quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, -1, 0}, {0, 2}, low);  // bottom
  b.Quad({h, 0, h}, {-h, 0, h}, {-h, 1, h}, {h, 1, h}, {0, 0, 1}, {0, 1}, low);     // back wall
  b.Quad({-h, 0, -h}, {h, 0, -h}, {h, 1, h}, {-h, 1, h}, {0, 1, -1}, {0, 2}, low);  // slope
  for (float x : {-h, h}) {                                                         // the two sides
    Vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
    std::uint32_t p = b.FaceVertex({x, 0, -h}, n, {2, 1}, low);
    std::uint32_t q = b.FaceVertex({x, 0, h}, n, {2, 1}, low);
    std::uint32_t r = b.FaceVertex({x, 1, h}, n, {2, 1}, low);
    b.Triangle(p, q, r, n);
  }
}

void BuildCylinder(Builder& b) {
  const float r = 0.5f, h = 0.5f;
  for (int i = 0; i < kSegments; ++i) {
    float a0 = 2.0f * mathf::kPi * static_cast<float>(i) / kSegments;
    float a1 = 2.0f * mathf::kPi * static_cast<float>(i + 1) / kSegments;
    Vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
    float u0 = static_cast<float>(i) / kSegments * mathf::kPi, u1 = static_cast<float>(i + 1) / kSegments * mathf::kPi;
    std::uint32_t p = b.Vertex(n0 * r + Vec3(0, -h, 0), n0, {u0, 0}, {0, 1});
    std::uint32_t q = b.Vertex(n1 * r + Vec3(0, -h, 0), n1, {u1, 0}, {0, 1});
    std::uint32_t s = b.Vertex(n1 * r + Vec3(0, h, 0), n1, {u1, 1}, {0, 1});
    std::uint32_t t = b.Vertex(n0 * r + Vec3(0, h, 0), n0, {u0, 1}, {0, 1});
    Vec3 out = glm::normalize(n0 + n1);
    b.Triangle(p, q, s, out);
    b.Triangle(p, s, t, out);
    for (float y : {-h, h}) {
      Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
      std::uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f}, {0, 2});
      std::uint32_t e0 = b.Vertex(n0 * r + Vec3(0, y, 0), n, Vec2(n0.x, n0.z) * 0.5f + 0.5f, {0, 2});
      std::uint32_t e1 = b.Vertex(n1 * r + Vec3(0, y, 0), n, Vec2(n1.x, n1.z) * 0.5f + 0.5f, {0, 2});
      b.Triangle(c, e0, e1, n);
    }
  }
}

// rings: how many of the pole-to-pole rings to build from the top (kRings for a whole sphere).
void BuildSphere(Builder& b, int rings) {
  const float r = 0.5f;
  std::vector<std::uint32_t> grid;
  for (int ring = 0; ring <= rings; ++ring) {
    float theta = mathf::kPi * static_cast<float>(ring) / kRings;  // from the top pole
    for (int seg = 0; seg <= kSegments; ++seg) {
      float phi = 2.0f * mathf::kPi * static_cast<float>(seg) / kSegments;
      Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      Vec2 uv(static_cast<float>(seg) / kSegments * mathf::kPi, 1.0f - static_cast<float>(ring) / kRings);
      grid.push_back(b.Vertex(n * r, n, uv, {0, 1}));
    }
  }
  auto at = [&](int ring, int seg) { return grid[static_cast<size_t>(ring * (kSegments + 1) + seg)]; };
  for (int ring = 0; ring < rings; ++ring) {
    float midTheta = mathf::kPi * (static_cast<float>(ring) + 0.5f) / kRings;
    for (int seg = 0; seg < kSegments; ++seg) {
      float midPhi = 2.0f * mathf::kPi * (static_cast<float>(seg) + 0.5f) / kSegments;
      Vec3 out(std::sin(midTheta) * std::cos(midPhi), std::cos(midTheta), std::sin(midTheta) * std::sin(midPhi));
      if (ring > 0) b.Triangle(at(ring, seg), at(ring, seg + 1), at(ring + 1, seg + 1), out);
      if (ring < kRings - 1) b.Triangle(at(ring, seg), at(ring + 1, seg + 1), at(ring + 1, seg), out);
    }
  }
}

Mat4 Place(const Vec3& centre, const Vec3& scale) { return glm::scale(glm::translate(Mat4(1.0f), centre), scale); }

}  // namespace

ShapeMesh BuildUnitShape(UnitShape shape) {
  ShapeMesh mesh;
  Builder b(mesh);
  switch (shape) {
    case UnitShape::Box:
      BuildBox(b);
      break;
    case UnitShape::Cylinder:
      BuildCylinder(b);
      break;
    case UnitShape::Sphere:
      BuildSphere(b, kRings);
      break;
    case UnitShape::Hemisphere:
      BuildSphere(b, kRings / 2);
      break;
    case UnitShape::Wedge:
      BuildWedge(b);
      break;
    case UnitShape::Plane:
      BuildPlane(b);
      break;
    case UnitShape::Count:
      break;
  }
  return mesh;
}

int ShapePieces(MeshShape shape, const Vec3& size, const Vec3& offset, std::array<ShapePiece, 3>& out) {
  switch (shape) {
    case MeshShape::Box:
      out[0] = {UnitShape::Box, Place(offset, size)};
      return 1;
    case MeshShape::Cylinder:
      out[0] = {UnitShape::Cylinder, Place(offset, size)};
      return 1;
    case MeshShape::Sphere:
      out[0] = {UnitShape::Sphere, Place(offset, size)};
      return 1;
    // The wedge stands on y = 0 of its offset, as the plane lies there.
    case MeshShape::Wedge:
      out[0] = {UnitShape::Wedge, Place(offset, size)};
      return 1;
    case MeshShape::Plane:
      out[0] = {UnitShape::Plane, Place(offset, Vec3(size.x, 1.0f, size.z))};
      return 1;
    case MeshShape::Capsule: {
      // Caps as round as the thinner side allows, never taller than the whole capsule.
      float capHeight = std::min({size.x, size.z, size.y}) * 0.5f;
      float body = std::max(size.y - 2.0f * capHeight, 0.0f);
      Vec3 capScale(size.x, 2.0f * capHeight, size.z);
      // The lower cap is the upper one turned over about z, which keeps its faces wound outwards.
      Mat4 turned = glm::rotate(Mat4(1.0f), mathf::kPi, Vec3(0, 0, 1));
      out[0] = {UnitShape::Hemisphere, Place(offset + Vec3(0, body * 0.5f, 0), capScale)};
      out[1] = {UnitShape::Hemisphere, glm::translate(Mat4(1.0f), offset - Vec3(0, body * 0.5f, 0)) * turned *
                                           glm::scale(Mat4(1.0f), capScale)};
      if (body <= 0.0f) return 2;
      out[2] = {UnitShape::Cylinder, Place(offset, Vec3(size.x, body, size.z))};
      return 3;
    }
  }
  return 0;
}

}  // namespace engine::gl
