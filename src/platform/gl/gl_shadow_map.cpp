// Fitting and drawing the sun's shadow map.
#include "platform/gl/gl_shadow_map.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::gl {
namespace {
// Casters up to this far behind the fitted stretch (towards the sun) still throw their shadow into it.
constexpr float kCasterReach = 80.0f;
}  // namespace

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool ShadowMap::Init() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void ShadowMap::Fit(const Vec3& cameraPosition, const Vec3& cameraForward, float verticalFovDegrees, float aspect,
                    float distance, const Vec3& towardsSun) {
  // A sphere around the stretch of the view from the camera out to distance.
  float tanY = std::tan(mathf::Clamp(verticalFovDegrees, 1.0f, 170.0f) * 0.5f * mathf::kDeg2Rad);
  float tanX = tanY * aspect;
  Vec3 centre = cameraPosition + cameraForward * (distance * 0.5f);
  float radius = std::sqrt(distance * distance * (tanX * tanX + tanY * tanY) + 0.25f * distance * distance);
  halfExtent_ = radius;
  depthRange_ = 2.0f * radius + kCasterReach;

  Vec3 sun = glm::normalize(towardsSun);
  Vec3 up = std::fabs(sun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 view = glm::lookAt(Vec3(0.0f), -sun, up);
  // Snap the centre to whole texels in the light's plane.
  float texel = 2.0f * radius / static_cast<float>(kSize);
  Vec3 c = Vec3(view * Vec4(centre, 1.0f));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  Vec3 snapped = Vec3(glm::inverse(view) * Vec4(c, 1.0f));
  Vec3 eye = snapped + sun * (radius + kCasterReach);
  lightView_ = glm::lookAt(eye, snapped, up);
  Mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, depthRange_);
  lightViewProj_ = projection * lightView_;
  Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  shadowMatrix_ = bias * lightViewProj_;
}

bool ShadowMap::MayCast(const Vec3& centre, float radius) const {
  Vec3 p = Vec3(lightView_ * Vec4(centre, 1.0f));
  return std::fabs(p.x) <= halfExtent_ + radius && std::fabs(p.y) <= halfExtent_ + radius && -p.z + radius >= 0.0f &&
         -p.z - radius <= depthRange_;
}

void ShadowMap::BeginDepthPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kSize, kSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // thin and open shapes must cast too
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
}

void ShadowMap::EndDepthPass() const {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
