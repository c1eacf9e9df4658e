// The sun's shadow map: a depth picture of what lies within the shadow distance in front of the camera,
// seen along the sun, fitted around that stretch of the view and snapped to whole texels so shadows stay
// still while the camera moves.
#pragma once

#include <epoxy/gl.h>

#include "platform/mathf.h"

namespace engine::gl {

class ShadowMap {
 public:
  static constexpr int kSize = 2048;

  ~ShadowMap();
  bool Init();

  // Fits the map around the camera's view out to distance. towardsSun points from the ground to the sun.
  void Fit(const Vec3& cameraPosition, const Vec3& cameraForward, float verticalFovDegrees, float aspect,
           float distance, const Vec3& towardsSun);
  // Whether a bounding sphere can throw a shadow into the fitted map.
  bool MayCast(const Vec3& centre, float radius) const;

  void BeginDepthPass() const;  // binds and clears the map; the caller draws casters with lightViewProj()
  void EndDepthPass() const;

  const Mat4& lightViewProj() const { return lightViewProj_; }
  // World to shadow-map coordinates (0..1 in x, y and depth) for the lit shader.
  const Mat4& shadowMatrix() const { return shadowMatrix_; }
  GLuint texture() const { return texture_; }

 private:
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  Mat4 lightView_{1.0f};
  Mat4 lightViewProj_{1.0f};
  Mat4 shadowMatrix_{1.0f};
  float halfExtent_ = 1.0f;
  float depthRange_ = 1.0f;
};

}  // namespace engine::gl
