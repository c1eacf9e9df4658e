// One frame of drawing, the effect targets' pool, and reading the frame back.
#include "platform/gl/gl_renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl/gl_ui_materials.h"
#include "platform/profile.h"
#include "platform/shown_pose.h"

namespace engine::gl {
namespace {

constexpr long kPoolFramesKept = 60;  // an effect target unused this long is freed

// The shaders work in gamma 2 (squares going in, roots coming out): near enough, and cheap on a CPU.
Vec3 Linear(const Vec3& c) { return c * c; }

// A lamp dimmer than this cannot lift even a black pixel by half a step of 255 (what is shown is the square
// root of the light), so it would cost the shading and show nothing. A brake light fading out after the brake
// is let go gets there in about two seconds; its fade alone never reaches 0 (it stops at the smallest float).
constexpr float kDimmestLight = 3.8e-6f;

}  // namespace

GlRenderer::GlRenderer(std::unique_ptr<SdlWindow> window, const InputState& input, const std::string& assetDir)
    : window_(std::move(window)), input_(input), assetDir_(assetDir), effects_(assetDir + "/shaders") {
  textures_.SetAssetDir(assetDir);
  ok_ = window_ && Init();
  if (ok_) RenderDevice::SetCurrent(this);
}

GlRenderer::~GlRenderer() {
  if (RenderDevice::current() == this) RenderDevice::SetCurrent(nullptr);
  if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
  if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
  if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
  pool_.clear();
  uiMaterials_.reset();
  imgui_.reset();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool GlRenderer::Init() {
  std::string e;
  if (!meshes_.Init(e) || !models_.Init(e) || !particles_.Init(e) || !effects_.Init(e) ||
      !sky_.Build(shaders::kSkyVertex, shaders::kSkyFragment, e) ||
      !fxaa_.Build(shaders::kBlitVertex, std::string("#version 330 core\n") + shaders::kFxaaFragment, e) ||
      !fxaaOverlay_.Build(shaders::kBlitVertex, std::string("#version 330 core\n#define OVERLAY\n") + shaders::kFxaaFragment,
                          e)) {
    error_ = "renderer shaders: " + e;
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  softwareRasteriser_ = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
  if (!shadowMap_.Init()) {
    error_ = "renderer: the shadow map's framebuffer is incomplete";
    return false;
  }
  skyUniforms_ = {sky_.Location("uInverseViewProj"), sky_.Location("uSkyColor"),     sky_.Location("uHorizonColor"),
                  sky_.Location("uGroundColor"),     sky_.Location("uSunDirection"), sky_.Location("uSunColor"),
                  sky_.Location("uSunCos")};
  fxaaTexel_ = fxaa_.Location("uTexel");
  fxaa_.Use();
  glUniform1i(fxaa_.Location("_MainTex"), 0);
  fxaaOverlayTexel_ = fxaaOverlay_.Location("uTexel");
  fxaaOverlayTexture_ = fxaaOverlay_.Location("uOverlay");
  fxaaOverlay_.Use();
  glUniform1i(fxaaOverlay_.Location("_MainTex"), 0);
  glUniform1i(fxaaOverlayTexture_, 1);
  glUseProgram(0);
  glGenVertexArrays(1, &emptyVao_);
  int w = 1, h = 1;
  window_->DrawableSize(w, h);
  frame_ = GlTexture::CreateTarget(std::max(w, 1), std::max(h, 1), true);
  if (!frame_) {
    error_ = "renderer: the frame's framebuffer is incomplete";
    return false;
  }
  imgui_ = std::make_unique<ImGuiLayer>(window_->native(), window_->glContext(), assetDir_);
  if (!imgui_->ok()) {
    error_ = "renderer: ImGui's SDL or OpenGL backend did not start";
    return false;
  }
  uiMaterials_ = std::make_unique<GlUiMaterials>(effects_, textures_);
  return true;
}

void GlRenderer::ProcessEvent(const SDL_Event& event) {
  if (imgui_) imgui_->ProcessEvent(event);
}

void GlRenderer::RunPhase(FramePhase phase, Engine&) {
  switch (phase) {
    case FramePhase::Render: Render(); break;
    case FramePhase::Ui: DrawOverlays(); break;
    case FramePhase::EndOfFrame: FrameEnd(); break;
    default: break;
  }
}

void GlRenderer::Render() {
  drawnWidth_ = drawnHeight_ = 0;
  if (!ok_) return;
  ProfileZone zone("Render");
  Stats() = {};
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  if (w <= 0 || h <= 0) return;  // minimised
  drawnWidth_ = w;
  drawnHeight_ = h;
  Screen::SetSize(w, h);
  if (frame_->width() != w || frame_->height() != h) frame_->Resize(w, h);
  ++frameIndex_;

  // Lowest depth first; equal depths keep their order. By insertion: a handful of cameras, and unlike
  // std::stable_sort it needs no scratch memory.
  cameras_.clear();
  for (Camera* c : RenderScene::cameras()) {
    if (c->gameObject().isDestroyPending()) continue;
    auto at = std::upper_bound(cameras_.begin(), cameras_.end(), c,
                               [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    cameras_.insert(at, c);
  }
  if (cameras_.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < cameras_.size(); ++i) DrawCamera(*cameras_[i], i + 1 == cameras_.size());
  if (antiAliasing_ == AntiAliasing::Fxaa && !cameras_.empty()) Smooth();
}

void GlRenderer::DrawOverlays() {
  if (!ok_ || drawnWidth_ <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
  imgui_->Frame(input_, drawnWidth_, drawnHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  lastStats_ = Stats();
}

GlRenderer::Sun GlRenderer::FindSun() const {
  Sun sun;
  for (const Light* l : RenderScene::lights()) {
    if (l->type != LightType::Directional || l->gameObject().isDestroyPending()) continue;
    if (!sun.light || l->intensity > sun.light->intensity) sun.light = l;
  }
  if (sun.light) sun.towardsSun = -glm::normalize(sun.light->transform().forward());
  return sun;
}

void GlRenderer::FillLights(const Camera& camera, LitFrame& frame) {
  // The lights nearest to reaching the camera, as many as the shader takes.
  Vec3 eye = camera.transform().position();
  lightScratch_.clear();
  for (const Light* l : RenderScene::lights()) {
    if (l->type == LightType::Directional || l->range <= 0.0f || l->gameObject().isDestroyPending()) continue;
    Vec3 shines = Linear(l->color) * l->intensity;
    if (!(std::max({shines.r, shines.g, shines.b}) >= kDimmestLight)) continue;
    float gap = std::max(glm::length(l->transform().position() - eye) - l->range, 0.0f);
    lightScratch_.emplace_back(gap, l);
  }
  size_t count = std::min(lightScratch_.size(), static_cast<size_t>(shaders::kMaxLights));
  std::partial_sort(lightScratch_.begin(), lightScratch_.begin() + static_cast<std::ptrdiff_t>(count),
                    lightScratch_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  frame.lightCount = static_cast<int>(count);
  Stats().lights += frame.lightCount;
  for (size_t i = 0; i < count; ++i) {
    const Light& l = *lightScratch_[i].second;
    bool spot = l.type == LightType::Spot;
    Vec3 at = ShownPose::Position(l.transform());  // a lamp on the bike goes with the bike as it is drawn
    frame.lightPosition[i] = Vec4(at, 1.0f / (l.range * l.range));
    lightSpheres_[i] = Vec4(at, l.range);
    frame.lightColor[i] = Vec4(Linear(l.color) * l.intensity, spot ? 1.0f : 0.0f);
    float halfCone = mathf::Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * mathf::kDeg2Rad;
    frame.lightDirection[i] = Vec4(glm::normalize(l.transform().forward()), std::cos(halfCone));
  }
}

void GlRenderer::Clear(const Camera& camera) {
  glDepthMask(GL_TRUE);  // a masked depth buffer would not clear
  const Vec3& horizon = RenderSettings::Active().horizonColor;
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor: {
      const Vec4& c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
}

void GlRenderer::DrawSky(const Camera& camera, const Sun& sun) {
  const RenderSettings& s = RenderSettings::Active();
  Mat4 rotationOnly =
      glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::mat4_cast(glm::conjugate(camera.transform().rotation()));
  Mat4 inverse = glm::inverse(camera.projectionMatrix() * rotationOnly);
  Vec3 sunColor = sun.light ? sun.light->color * std::min(sun.light->intensity, 1.0f) : Vec3(0.0f);
  const auto& u = skyUniforms_;
  sky_.Use();
  glUniformMatrix4fv(u.inverseViewProj, 1, GL_FALSE, &inverse[0][0]);
  glUniform3fv(u.skyColor, 1, &s.skyColor.x);
  glUniform3fv(u.horizonColor, 1, &s.horizonColor.x);
  glUniform3fv(u.groundColor, 1, &s.groundColor.x);
  glUniform3fv(u.sunDirection, 1, &sun.towardsSun.x);
  glUniform3fv(u.sunColor, 1, &sunColor.x);
  glUniform1f(u.sunCos, std::cos(mathf::Clamp(s.sunSize, 0.05f, 30.0f) * 0.5f * mathf::kDeg2Rad));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDraw();
  glBindVertexArray(0);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void GlRenderer::DrawCamera(Camera& camera, bool lastCamera) {
  const int w = frame_->width(), h = frame_->height();
  imageEffects_.clear();
  for (const auto& c : camera.gameObject().components())
    if (auto* effect = dynamic_cast<ImageEffect*>(c.get()); effect && effect->isActiveAndEnabled())
      imageEffects_.push_back(effect);
  GlTexture* target = frame_.get();
  if (!imageEffects_.empty()) {
    target = Temporary(w, h, true);
    if (!target) {
      target = frame_.get();
      imageEffects_.clear();
    } else if (camera.clearFlags == CameraClearFlags::Depth || camera.clearFlags == CameraClearFlags::Nothing) {
      effects_.Run(*frame_, *target, nullptr, 0, textures_);  // what the cameras before this one drew
    }
  }

  const Transform& t = camera.transform();
  // A camera on the bike (a cockpit view) looks from where the bike is shown.
  Mat4 shown = ShownPose::Offset(t);
  Mat4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix() * glm::inverse(shown);
  Vec3 eye = Vec3(shown * Vec4(t.position(), 1.0f));
  const RenderSettings& settings = RenderSettings::Active();
  Sun sun = FindSun();
  // A camera that sees no layer has nothing to shade, and fitting the map to it would move the far window away
  // from the camera that does.
  bool shadows = sun.light && sun.light->shadows && settings.shadowDistance > 0.0f && camera.cullingMask != 0;
  if (shadows)
    shadowMap_.Fit(t.position(), t.forward(), camera.fieldOfView, camera.aspect(),
                   std::min(settings.shadowDistance, camera.farClipPlane), sun.towardsSun);
  LitFrame lit;
  FillLights(camera, lit);
  meshes_.Collect(viewProj, eye, camera.cullingMask, shadows ? &shadowMap_ : nullptr,
                  std::span<const Vec4>(lightSpheres_.data(), static_cast<size_t>(lit.lightCount)), textures_);
  // Fog of exp(-(density * d)^2) leaves under 2% of a thing's colour beyond 1.98 / density.
  float hidden = settings.fog && settings.fogDensity > 0.0f ? 1.98f / settings.fogDensity : camera.farClipPlane;
  models_.Collect(viewProj, eye, std::min(hidden, camera.farClipPlane), camera.cullingMask, shadows ? &shadowMap_ : nullptr,
                  std::span<const Vec4>(lightSpheres_.data(), static_cast<size_t>(lit.lightCount)),
                  meshes_.lowestReceiver());
  // An empty map would only cost its clear.
  shadows = shadows && (meshes_.hasShadowCasters() || models_.hasShadowCasters());
  if (shadows) {
    if (shadowMap_.stillStale() || models_.stillCastersChanged()) {
      shadowMap_.BeginStillPass();
      models_.DrawStillCasters(shadowMap_);
      shadowMap_.EndDepthPass();
    }
    shadowMap_.BeginDepthPass();
    meshes_.DrawShadowCasters(shadowMap_);
    models_.DrawShadowCasters(shadowMap_);
    shadowMap_.EndDepthPass();
    if (softwareRasteriser_) glFinish();  // see softwareRasteriser_
  }

  // Multisampled, a camera draws into its own target and is resolved into the picture after its transparent
  // meshes; one that keeps what the cameras before it drew (clears only depth, or nothing) draws plainly.
  bool clears = camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor;
  GLuint multisample = antiAliasing_ == AntiAliasing::Msaa4 && clears ? MultisampleTarget(w, h) : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, multisample ? multisample : target->framebuffer());
  glViewport(0, 0, w, h);
  Clear(camera);
  if (softwareRasteriser_) glFlush();

  lit.viewProj = viewProj;
  lit.cameraPosition = eye;
  if (sun.light) {
    lit.towardsSun = sun.towardsSun;
    lit.sunColor = Linear(sun.light->color) * sun.light->intensity;
  }
  lit.shadows = shadows ? &shadowMap_ : nullptr;
  lit.ambientSky = Linear(settings.skyColor) * settings.ambientIntensity;
  lit.ambientGround = Linear(settings.groundColor) * settings.ambientIntensity;
  lit.fogColor = Linear(settings.horizonColor);
  lit.fogDensity = settings.fog ? std::max(settings.fogDensity, 0.0f) : 0.0f;
  // Models first: they stand on the large flat shapes (road pieces on the ground, the bike on the road), so
  // the depth test spares the ground's shading wherever they cover it.
  models_.DrawOpaque(lit, textures_);
  meshes_.DrawOpaque(lit, textures_);
  if (camera.clearFlags == CameraClearFlags::Skybox && !models_.DrawSky(lit, textures_)) DrawSky(camera, sun);

  GlParticleView pv;
  pv.viewProj = viewProj;
  pv.cameraPosition = eye;
  pv.cameraRight = t.right();
  pv.cameraUp = t.up();
  pv.fogColor = settings.horizonColor;
  pv.fogDensity = lit.fogDensity;
  pv.cullingMask = camera.cullingMask;
  particles_.Draw(pv);
  meshes_.DrawTransparent(lit, textures_);
  models_.DrawTransparent(lit, textures_);
  if (multisample) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
  }

  // The image effects hand the picture along; the last one writes the frame.
  GlTexture* source = target;
  for (size_t i = 0; i < imageEffects_.size(); ++i) {
    bool last = i + 1 == imageEffects_.size();
    GlTexture* destination = last ? frame_.get() : Temporary(w, h, false);
    if (!destination) destination = frame_.get();
    foldOverlay_ = destination == frame_.get() && lastCamera && antiAliasing_ == AntiAliasing::Fxaa;
    imageEffects_[i]->OnRenderImage(*source, *destination);
    foldOverlay_ = false;
    ReleaseTemporary(source);
    source = destination;
    if (source == frame_.get()) break;
  }
}

void GlRenderer::Present() {
  if (!ok_) return;
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  bool same = w == frame_->width() && h == frame_->height();
  glBlitFramebuffer(0, 0, frame_->width(), frame_->height(), 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_->Swap();
}

void GlRenderer::FrameEnd() {
  if (!ok_) return;
  LetGoHeld(true);  // nothing held survives its frame (the filter normally takes it first)
  std::erase_if(pool_, [this](const Pooled& p) { return !p.inUse && frameIndex_ - p.lastUsed > kPoolFramesKept; });
  if (frameIndex_ % kPoolFramesKept == 0) meshes_.Sweep();
}

GLuint GlRenderer::MultisampleTarget(int width, int height) {
  if (msaaFramebuffer_ && msaaWidth_ == width && msaaHeight_ == height) return msaaFramebuffer_;
  if (!msaaFramebuffer_) {
    glGenFramebuffers(1, &msaaFramebuffer_);
    glGenRenderbuffers(1, &msaaColor_);
    glGenRenderbuffers(1, &msaaDepth_);
  }
  msaaWidth_ = width;
  msaaHeight_ = height;
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete) return msaaFramebuffer_;
  Log("renderer: no multisampled target; edges are drawn plainly");
  antiAliasing_ = AntiAliasing::None;
  return 0;
}

void GlRenderer::Smooth() {
  const int w = frame_->width(), h = frame_->height();
  // A held picture is filtered straight into the frame, its overlay laid on in the same pass.
  GlTexture* smoothed = held_.picture ? frame_.get() : Temporary(w, h, true);
  if (!smoothed) return;
  const GlTexture& source = held_.picture ? *held_.picture : *frame_;
  glBindFramebuffer(GL_FRAMEBUFFER, smoothed->framebuffer());
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (held_.overlay) {
    fxaaOverlay_.Use();
    glUniform2f(fxaaOverlayTexel_, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, held_.overlay->texture());
  } else {
    fxaa_.Use();
    glUniform2f(fxaaTexel_, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDraw();
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  if (held_.picture) {
    LetGoHeld(false);
    return;
  }
  // The smoothed picture becomes the frame; the old frame goes back to the pool.
  for (Pooled& p : pool_)
    if (p.texture.get() == smoothed) {
      std::swap(p.texture, frame_);
      p.inUse = false;
      p.lastUsed = frameIndex_;
    }
}

GlRenderer::Pooled* GlRenderer::FindPooled(const RenderTexture* texture) {
  for (Pooled& p : pool_)
    if (p.texture.get() == texture) return &p;
  return nullptr;
}

bool GlRenderer::Hold(const GlTexture& picture, const GlTexture* overlay) {
  Pooled* heldPicture = FindPooled(&picture);
  Pooled* heldOverlay = overlay ? FindPooled(overlay) : nullptr;
  if (!heldPicture || (overlay && !heldOverlay)) return false;
  heldPicture->held = true;
  if (heldOverlay) heldOverlay->held = true;
  held_.picture = heldPicture->texture.get();
  held_.overlay = overlay;
  return true;
}

void GlRenderer::LetGoHeld(bool draw) {
  if (!held_.picture) return;
  if (draw) {
    if (held_.overlay)
      effects_.Overlay(*held_.picture, *held_.overlay, *frame_);
    else
      effects_.Run(*held_.picture, *frame_, nullptr, 0, textures_);
  }
  for (Pooled& p : pool_) p.held = false;
  held_ = {};
}

GlTexture* GlRenderer::Temporary(int width, int height, bool depth) {
  for (Pooled& p : pool_)
    if (!p.inUse && !p.held && p.texture->width() == width && p.texture->height() == height && p.texture->hasDepth() == depth) {
      p.inUse = true;
      p.lastUsed = frameIndex_;
      return p.texture.get();
    }
  auto texture = GlTexture::CreateTarget(width, height, depth);
  if (!texture) {
    Log("renderer: cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " render target");
    return nullptr;
  }
  pool_.push_back({std::move(texture), true, frameIndex_});
  return pool_.back().texture.get();
}

RenderTexture* GlRenderer::GetTemporary(int width, int height, int depthBits) {
  return Temporary(width, height, depthBits > 0);
}

void GlRenderer::ReleaseTemporary(RenderTexture* texture) {
  for (Pooled& p : pool_)
    if (p.texture.get() == texture) {
      p.inUse = false;
      p.lastUsed = frameIndex_;
    }
}

void GlRenderer::Blit(const Texture& source, RenderTexture& destination, const Material* material, int pass) {
  const auto* src = dynamic_cast<const GlTexture*>(&source);
  auto* dst = dynamic_cast<GlTexture*>(&destination);
  if (!src || !dst || !dst->framebuffer()) {
    Log("renderer: Blit needs a texture of this renderer and a render target");
    return;
  }
  // Whatever touches the frame or a held target sees them as if the overlay had been drawn already.
  if (held_.picture && (dst == frame_.get() || src == frame_.get() || dst == held_.picture || dst == held_.overlay))
    LetGoHeld(true);
  if (foldOverlay_ && dst == frame_.get() && src != frame_.get()) {
    // Laid over the picture by the edge filter instead, which reads the whole picture anyway. An overlay of
    // the picture on itself changes nothing, so only the picture is kept.
    const GlTexture* overlay = effects_.OverlayOf(material, pass);
    if (overlay && Hold(*src, overlay == src ? nullptr : overlay)) return;
  }
  if (src == dst) {
    // Reading and writing one picture at once is undefined: go through a copy.
    GlTexture* copy = Temporary(src->width(), src->height(), false);
    if (!copy) return;
    effects_.Run(*src, *copy, nullptr, 0, textures_);
    effects_.Run(*copy, *dst, material, pass, textures_);
    ReleaseTemporary(copy);
    return;
  }
  effects_.Run(*src, *dst, material, pass, textures_);
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgb, int& width, int& height) const {
  if (!ok_) return false;
  width = frame_->width();
  height = frame_->height();
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL's rows start at the bottom; pictures start at the top.
  size_t stride = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
                     rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     rgb.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
  return true;
}

bool GlRenderer::SaveScreenshot(const std::string& file, std::string& error) const {
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!ReadPixels(rgb, w, h)) {
    error = "nothing has been drawn";
    return false;
  }
  if (!stbi_write_png(file.c_str(), w, h, 3, rgb.data(), w * 3)) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace engine::gl
