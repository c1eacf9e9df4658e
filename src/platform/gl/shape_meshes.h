// The procedural shapes as unit meshes, so every box, sphere, cylinder, wedge and plane of a scene is one
// instance of a few shared meshes and draws in a batch. A capsule is a cylinder with two half-sphere caps.
// The meshes are kept coarse: a software rasteriser sets up every triangle on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/mathf.h"
#include "platform/render.h"

namespace engine::gl {

enum class UnitShape : std::uint8_t { Box, Cylinder, Sphere, Wedge, Plane, Hemisphere, Count };

struct ShapeVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;      // 0..1 across a face of the unit shape (flat faces: from the shape's low corner)
  Vec2 uvAxes;  // which axes of the instance's scale stretch u and v into metres (0 = x, 1 = y, 2 = z)
};

struct ShapeMesh {
  std::vector<ShapeVertex> vertices;
  std::vector<std::uint32_t> indices;  // front faces wind clockwise seen from outside, in the Y-up world
};

// Size 1: box, sphere and cylinder centred on the origin; a plane at y = 0 facing up; a wedge from y = 0
// at z = -0.5 up to y = 1 at z = +0.5; the upper half of the sphere, open at y = 0 (a capsule's cap).
ShapeMesh BuildUnitShape(UnitShape shape);

struct ShapePiece {
  UnitShape shape;
  Mat4 local;  // unit shape to the renderer's local space (offset and size applied)
};

// The unit pieces a MeshRenderer shape of the given size and offset is drawn with; returns their count.
int ShapePieces(MeshShape shape, const Vec3& size, const Vec3& offset, std::array<ShapePiece, 3>& out);

}  // namespace engine::gl
