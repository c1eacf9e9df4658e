// Fitting and drawing the sun's shadow cascades.
#include "platform/gl/gl_shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::gl {
namespace {
// Casters up to this far behind a cascade's stretch (towards the sun) still throw their shadow into it.
constexpr float kCasterReach = 80.0f;
// The far window is this much wider than the view needs, so it stays put while the camera travels about a
// fifth of its width (some 20 m at the usual 60 m shadow distance): the still casters are redrawn that seldom.
constexpr float kFarSlack = 1.25f;
}  // namespace

GlShadowMap::~GlShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (stillFramebuffer_) glDeleteFramebuffers(1, &stillFramebuffer_);
  if (stillTexture_) glDeleteTextures(1, &stillTexture_);
}

// A depth picture of that size and the framebuffer drawing into it; false if the framebuffer is incomplete.
static bool MakeDepthTarget(int width, int height, GLint filter, GLuint& texture, GLuint& framebuffer) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

bool GlShadowMap::Init() {
  // Linear filtering of a compared depth texture gives a 2x2 soft edge from a single lookup.
  bool complete = MakeDepthTarget(kCascadeSize * kCascades, kCascadeSize, GL_LINEAR, texture_, framebuffer_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The still casters' picture is only ever copied from, texel for texel. It is the whole map's size, its
  // near cascade left clear: one plain copy then clears the near cascade and fills the far one. (A clear of
  // only the near half would be drawn texel by texel by a software rasteriser, which cost more than the rest
  // of the shadow pass together.)
  complete = MakeDepthTarget(kCascadeSize * kCascades, kCascadeSize, GL_NEAREST, stillTexture_, stillFramebuffer_) &&
             complete;
  glBindTexture(GL_TEXTURE_2D, 0);
  copyImage_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  return complete;
}

void GlShadowMap::FitCascade(Cascade& c, int index, const Vec3& centre, float radius, const Vec3& towardsSun) {
  c.towardsSun = towardsSun;
  c.halfExtent = radius;
  c.depthRange = 2.0f * radius + kCasterReach;

  Vec3 up = std::fabs(towardsSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 rotation = glm::lookAt(Vec3(0.0f), -towardsSun, up);
  // Snap the centre to whole texels in the light's plane.
  float texel = 2.0f * radius / static_cast<float>(kCascadeSize);
  Vec3 inLight = Vec3(rotation * Vec4(centre, 1.0f));
  inLight.x = std::floor(inLight.x / texel) * texel;
  inLight.y = std::floor(inLight.y / texel) * texel;
  Vec3 snapped = Vec3(glm::inverse(rotation) * Vec4(inLight, 1.0f));
  c.lightView = glm::lookAt(snapped + towardsSun * (radius + kCasterReach), snapped, up);
  c.lightViewProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, c.depthRange) * c.lightView;
  // Clip space to this cascade's half of the atlas.
  float share = 1.0f / kCascades;
  Mat4 toAtlas = glm::translate(Mat4(1.0f), Vec3((static_cast<float>(index) + 0.5f) * share, 0.5f, 0.5f)) *
                 glm::scale(Mat4(1.0f), Vec3(0.5f * share, 0.5f, 0.5f));
  c.shadowMatrix = toAtlas * c.lightViewProj;
}

void GlShadowMap::Fit(const Vec3& cameraPosition, const Vec3& cameraForward, float verticalFovDegrees, float aspect,
                      float distance, const Vec3& towardsSun) {
  float tanY = std::tan(mathf::Clamp(verticalFovDegrees, 1.0f, 170.0f) * 0.5f * mathf::kDeg2Rad);
  float tanX = tanY * aspect;
  Vec3 sun = glm::normalize(towardsSun);
  // A sphere around the stretch of the view from the camera out to reach.
  auto around = [&](float reach, Vec3& centre) {
    centre = cameraPosition + cameraForward * (reach * 0.5f);
    return std::sqrt(reach * reach * (tanX * tanX + tanY * tanY) + 0.25f * reach * reach);
  };
  // The near cascade covers about the first quarter of the distance, never less than a bike's length and no
  // more than a chase view's bike and its shadow: past that its texels grow and the bike's shadow turns blocky.
  nearReach_ = std::clamp(distance * 0.25f, std::min(4.0f, distance), 10.0f);
  Vec3 centre;
  float radius = around(nearReach_, centre);
  FitCascade(cascades_[0], 0, centre, radius, sun);
  radius = around(distance, centre);
  bool keeps = distance == farDistance_ && glm::dot(sun, farSun_) > 0.99999f &&
               glm::length(centre - farCentre_) + radius <= farRadius_;
  if (keeps) return;
  farCentre_ = centre;
  farRadius_ = radius * kFarSlack;
  farSun_ = sun;
  farDistance_ = distance;
  FitCascade(cascades_[kCascades - 1], kCascades - 1, centre, farRadius_, sun);
  stillStale_ = true;
}

bool GlShadowMap::MayCast(const Vec3& centre, float radius, int cascade) const {
  const Cascade& c = cascades_[static_cast<size_t>(cascade)];
  Vec3 p = Vec3(c.lightView * Vec4(centre, 1.0f));
  return std::fabs(p.x) <= c.halfExtent + radius && std::fabs(p.y) <= c.halfExtent + radius && -p.z + radius >= 0.0f &&
         -p.z - radius <= c.depthRange;
}

bool GlShadowMap::Sweep(int cascade, const Vec3& centre, float radius, const Vec3& eye, float floor,
                        float& nearest, float& farthest) const {
  const Cascade& c = cascades_[static_cast<size_t>(cascade)];
  // A low sun throws long shadows, which leave any reach.
  constexpr float kLowestSun = 0.1f;
  if (c.towardsSun.y < kLowestSun) return false;
  // The picture is read filtered, up to two texels either side, so a shadow reaches that much wider.
  float reach = radius + 2.0f * (2.0f * c.halfExtent / static_cast<float>(kCascadeSize));
  Vec3 start = centre - eye;
  Vec3 along = -c.towardsSun * (std::max(centre.y + reach - floor, 0.0f) / c.towardsSun.y);
  float t = glm::dot(along, along) > 0.0f ? std::clamp(-glm::dot(start, along) / glm::dot(along, along), 0.0f, 1.0f) : 0.0f;
  nearest = std::max(glm::length(start + along * t) - reach, 0.0f);
  farthest = std::max(glm::length(start), glm::length(start + along)) + reach;
  return true;
}

bool GlShadowMap::FarUnread(const Vec3& centre, float radius, const Vec3& eye, float floor) const {
  float nearest = 0.0f, farthest = 0.0f;
  return Sweep(kCascades - 1, centre, radius, eye, floor, nearest, farthest) && farthest < nearReach_ - kNearMargin;
}

bool GlShadowMap::NearUnread(const Vec3& centre, float radius, const Vec3& eye, float floor) const {
  float nearest = 0.0f, farthest = 0.0f;
  return Sweep(0, centre, radius, eye, floor, nearest, farthest) && nearest > nearReach_ + kNearMargin;
}

void GlShadowMap::BeginStillPass() {
  glBindFramebuffer(GL_FRAMEBUFFER, stillFramebuffer_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  SetCascade(kCascades - 1);
  SetCasterState();
  stillStale_ = false;
}

void GlShadowMap::BeginDepthPass() const {
  constexpr int kWidth = kCascadeSize * kCascades;
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (copyImage_) {
    glCopyImageSubData(stillTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, texture_, GL_TEXTURE_2D, 0, 0, 0, 0, kWidth, kCascadeSize,
                       1);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, kWidth, kCascadeSize, 0, 0, kWidth, kCascadeSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kWidth, kCascadeSize);
  SetCasterState();
}

void GlShadowMap::SetCasterState() const {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  // The faces towards the sun are enough (and half the work); the offset keeps them off their own shadow.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
}

void GlShadowMap::SetCascade(int cascade) const { glViewport(cascade * kCascadeSize, 0, kCascadeSize, kCascadeSize); }

void GlShadowMap::EndDepthPass() const {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
