// What a camera's passes share for leaving things out: the view frustum, and which of the frame's point
// and spot lights reach a bounding sphere.
#pragma once

#include <cstdint>
#include <span>

#include "platform/mathf.h"

namespace engine::gl {

// Bit i set when light i (position, range) reaches the sphere.
inline std::uint32_t LightMask(std::span<const Vec4> lights, const Vec3& centre, float radius) {
  std::uint32_t mask = 0;
  for (size_t i = 0; i < lights.size(); ++i) {
    float reach = lights[i].w + radius;
    Vec3 d = Vec3(lights[i]) - centre;
    if (glm::dot(d, d) < reach * reach) mask |= 1u << i;
  }
  return mask;
}

struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // Rows of the view-projection give the six clip planes (Gribb and Hartmann).
    Vec4 row[4];
    for (int r = 0; r < 4; ++r) row[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  bool Sees(const Vec3& centre, float radius) const {
    for (const auto& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

}  // namespace engine::gl
