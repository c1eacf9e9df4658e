// The sun's shadow map in two cascades side by side in one depth picture: a near one around the first
// metres of the view, where the bike and rider are, and a far one out to the shadow distance. Each is fitted
// around its stretch of the view seen along the sun and snapped to whole texels, so shadows stay still while
// the camera moves.
#pragma once

#include <epoxy/gl.h>

#include <array>

#include "platform/mathf.h"

namespace engine::gl {

class GlShadowMap {
 public:
  static constexpr int kCascadeSize = 1024;  // texels along each side of one cascade
  static constexpr int kCascades = 2;

  ~GlShadowMap();
  bool Init();

  // Fits both cascades around the camera's view out to distance. towardsSun points from the ground to the sun.
  void Fit(const Vec3& cameraPosition, const Vec3& cameraForward, float verticalFovDegrees, float aspect,
           float distance, const Vec3& towardsSun);
  // Whether a bounding sphere can throw a shadow into the cascade (the far one holds the near one).
  bool MayCast(const Vec3& centre, float radius, int cascade = kCascades - 1) const;

  // Binds and clears the map. Then, for each cascade: SetCascade, and draw the casters with lightViewProj.
  void BeginDepthPass() const;
  void SetCascade(int cascade) const;
  void EndDepthPass() const;

  const Mat4& lightViewProj(int cascade) const { return cascades_[static_cast<size_t>(cascade)].lightViewProj; }
  // World to shadow-map coordinates for the lit shader; a cascade covers its half of x, 0..1 in y and depth.
  const Mat4& shadowMatrix(int cascade) const { return cascades_[static_cast<size_t>(cascade)].shadowMatrix; }
  // Points nearer to the camera than this (metres) read the near cascade.
  float nearReach() const { return nearReach_; }
  GLuint texture() const { return texture_; }

 private:
  struct Cascade {
    Mat4 lightView{1.0f};
    Mat4 lightViewProj{1.0f};
    Mat4 shadowMatrix{1.0f};
    float halfExtent = 1.0f;
    float depthRange = 1.0f;
  };
  void FitCascade(Cascade& c, int index, const Vec3& eye, const Vec3& forward, float tanX, float tanY, float reach,
                  const Vec3& towardsSun);

  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  std::array<Cascade, kCascades> cascades_{};
  float nearReach_ = 0.0f;
};

}  // namespace engine::gl
