// The sun's shadow map in two cascades side by side in one depth picture: a near one around the first
// metres of the view, where the bike and rider are, and a far one out to the shadow distance. Each is fitted
// around its stretch of the view seen along the sun and snapped to whole texels, so shadows stay still while
// the camera moves.
//
// The far cascade is fitted with room to spare and stays where it is until the view leaves it, so the things
// that do not move (fences, trees, buildings) are drawn into a picture of their own only when the window
// moves or one of them changes; each frame that picture is copied into the far cascade and the moving casters
// are drawn over it.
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

  // Whether the still casters' picture must be drawn again: the far window moved, or nothing is drawn yet.
  bool stillStale() const { return stillStale_; }
  // Binds and clears the still casters' picture; draw them with lightViewProj(kCascades - 1), then EndDepthPass.
  void BeginStillPass();

  // Binds the map, clears the near cascade and copies the still casters into the far one. Then, for each
  // cascade: SetCascade, and draw the casters with lightViewProj (the far one: only those that move).
  void BeginDepthPass() const;
  void SetCascade(int cascade) const;
  void EndDepthPass() const;

  const Mat4& lightViewProj(int cascade) const { return cascades_[static_cast<size_t>(cascade)].lightViewProj; }
  // World to shadow-map coordinates for the lit shader; a cascade covers its half of x, 0..1 in y and depth.
  const Mat4& shadowMatrix(int cascade) const { return cascades_[static_cast<size_t>(cascade)].shadowMatrix; }
  // Points nearer to the camera than this (metres) read the near cascade.
  float nearReach() const { return nearReach_; }
  // Whether any point of the sphere may read the near cascade, seen from eye (the lit shader's camera).
  bool NearMayShade(const Vec3& centre, float radius, const Vec3& eye) const {
    return glm::length(centre - eye) - radius < nearReach_ + kNearMargin;
  }
  // Whether no receiver can read a caster's shadow from the far (the near) cascade: its bounding sphere,
  // swept away from the sun down to floor (the lowest receiver's bottom, metres), lies wholly where the lit
  // shader, seen from eye, reads the other one.
  bool FarUnread(const Vec3& centre, float radius, const Vec3& eye, float floor) const;
  bool NearUnread(const Vec3& centre, float radius, const Vec3& eye, float floor) const;
  GLuint texture() const { return texture_; }

 private:
  struct Cascade {
    Mat4 lightView{1.0f};
    Mat4 lightViewProj{1.0f};
    Mat4 shadowMatrix{1.0f};
    Vec3 towardsSun{0.0f, 1.0f, 0.0f};
    float halfExtent = 1.0f;
    float depthRange = 1.0f;
  };
  void FitCascade(Cascade& c, int index, const Vec3& centre, float radius, const Vec3& towardsSun);
  void SetCasterState() const;
  // The nearest and farthest any point of that sweep comes to eye (metres); cascade: whose sun and texels.
  bool Sweep(int cascade, const Vec3& centre, float radius, const Vec3& eye, float floor, float& nearest,
             float& farthest) const;

  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  GLuint stillTexture_ = 0;  // the map's size: the far window's casters that do not move, the near one clear
  GLuint stillFramebuffer_ = 0;
  bool stillStale_ = true;
  bool copyImage_ = false;  // the still picture is copied as memory, not drawn as a blit
  // The far window as fitted: its sphere (metres), the sun it was fitted for, and the shadow distance asked.
  Vec3 farCentre_{0.0f};
  float farRadius_ = 0.0f;
  Vec3 farSun_{0.0f};
  float farDistance_ = -1.0f;
  std::array<Cascade, kCascades> cascades_{};
  float nearReach_ = 0.0f;
  static constexpr float kNearMargin = 0.05f;  // metres, against rounding at the reach's edge
};

}  // namespace engine::gl
