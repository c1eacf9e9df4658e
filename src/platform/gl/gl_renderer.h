// The OpenGL 3.3 renderer: each frame it draws every enabled camera (sun shadows, lit meshes, sky, particles,
// transparent meshes), runs the camera's image effects, then the ImGui overlays, into a frame picture that
// Present shows in the window and a screenshot reads back. Owns the window, so the context outlives every
// GL object. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/gl/fps_overlay.h"
#include "platform/gl/gl_effects.h"
#include "platform/gl/gl_mesh_pass.h"
#include "platform/gl/gl_model_pass.h"
#include "platform/gl/gl_particle_pass.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_shadow_map.h"
#include "platform/gl/gl_texture.h"
#include "platform/gl/imgui_layer.h"
#include "platform/render.h"
#include "platform/sdl/sdl_window.h"

union SDL_Event;

namespace engine::gl {

class GlUiMaterials;

// How edges are smoothed. Measured under Mesa's software rasteriser at 1280x720 (see the frame benchmark):
// four-sample MSAA multiplies the rasteriser's depth and colour work on every pixel, a post-process filter
// (FXAA) costs one extra pass over the picture, so the filter is the default.
enum class AntiAliasing { None, Msaa4, Fxaa };

class GlRenderer final : public Subsystem, public RenderDevice {
 public:
  // input: where the UI reads the pointer. Check ok() before use; error() says what failed.
  GlRenderer(std::unique_ptr<SdlWindow> window, const InputState& input, const std::string& assetDir);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  SdlWindow& window() { return *window_; }
  void ProcessEvent(const SDL_Event& event);
  FpsOverlay& fpsOverlay() { return fps_; }
  void SetAntiAliasing(AntiAliasing mode) { antiAliasing_ = mode; }
  AntiAliasing antiAliasing() const { return antiAliasing_; }

  // Render: the cameras and their image effects; Ui: the ImGui overlays over the frame; EndOfFrame: the
  // pool of render targets and meshes is trimmed.
  void RunPhase(FramePhase phase, Engine& engine) override;
  void Render();
  void DrawOverlays();
  void FrameEnd();
  // Shows the last drawn frame in the window.
  void Present();
  // The last drawn frame as RGB rows from the top.
  bool ReadPixels(std::vector<std::uint8_t>& rgb, int& width, int& height) const;
  bool SaveScreenshot(const std::string& file, std::string& error) const;
  // Figures of the last drawn frame.
  const RenderStats& stats() const { return lastStats_; }

  RenderTexture* GetTemporary(int width, int height, int depthBits) override;
  void ReleaseTemporary(RenderTexture* texture) override;
  void Blit(const Texture& source, RenderTexture& destination, const Material* material, int pass) override;
  Texture* WhiteTexture() override { return &textures_.White(); }

 private:
  struct Pooled {
    std::unique_ptr<GlTexture> texture;
    bool inUse = false;
    long lastUsed = 0;
    bool held = false;  // read by the edge filter later this frame: not handed out again until then
  };
  struct Sun {
    const Light* light = nullptr;
    Vec3 towardsSun{0, 1, 0};
  };

  bool Init();
  // last: no camera draws after this one, so its effects' final overlay may be left to the edge filter.
  void DrawCamera(Camera& camera, bool last);
  void Clear(const Camera& camera);
  void DrawSky(const Camera& camera, const Sun& sun);
  Sun FindSun() const;
  void FillLights(const Camera& camera, LitFrame& frame);
  GlTexture* Temporary(int width, int height, bool depth);
  // The multisampled target a camera draws into before it is resolved; null when it cannot be made.
  GLuint MultisampleTarget(int width, int height);
  void Smooth();  // the post-process filter over the frame
  Pooled* FindPooled(const RenderTexture* texture);
  // Keeps picture (and the overlay to lay over it, if any) for the edge filter instead of drawing the
  // overlay into the frame now; false when either is not a pooled target.
  bool Hold(const GlTexture& picture, const GlTexture* overlay);
  // Draws what was held into the frame after all (something else is about to use the frame), or, with
  // draw false, only lets the held targets go.
  void LetGoHeld(bool draw);

  std::unique_ptr<SdlWindow> window_;
  const InputState& input_;
  std::string assetDir_;
  bool ok_ = false;
  std::string error_;
  TextureLibrary textures_;
  GlMeshPass meshes_;
  GlModelPass models_;
  GlParticlePass particles_;
  GlShadowMap shadowMap_;
  GlEffects effects_;
  GlProgram sky_;
  struct {
    GLint inverseViewProj, skyColor, horizonColor, groundColor, sunDirection, sunColor, sunCos;
  } skyUniforms_{};
  GLuint emptyVao_ = 0;
  AntiAliasing antiAliasing_ = AntiAliasing::Fxaa;
  // Mesa's software rasterisers (llvmpipe, softpipe) start their workers on queued draws only when flushed,
  // and a draw that reads a texture first finishes all queued work while a finished batch that drew into
  // that texture is still kept, which lasts until the batch is reused. So under them a camera waits for its
  // shadow map as soon as it is drawn (the clear after it then reuses that batch), and flushes its clear at
  // once (the workers clear the picture while this thread shades and bins the first draws). Otherwise the
  // first draw that read the map held this thread until the map and the clear were done, with every worker
  // idle while it then binned. A graphics card's driver orders this itself; a wait would only idle it.
  bool softwareRasteriser_ = false;
  GLuint msaaFramebuffer_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaWidth_ = 0, msaaHeight_ = 0;
  GlProgram fxaa_;
  GLint fxaaTexel_ = -1;
  GlProgram fxaaOverlay_;  // the filter that also lays an effect's overlay over the picture
  GLint fxaaOverlayTexel_ = -1, fxaaOverlayTexture_ = -1;
  bool foldOverlay_ = false;  // while the last camera's last effect runs with the edge filter on
  struct {
    GlTexture* picture = nullptr;        // the camera's picture, not yet in the frame
    const GlTexture* overlay = nullptr;  // what its last effect lays over it; null for nothing
  } held_;
  std::unique_ptr<GlTexture> frame_;
  std::unique_ptr<ImGuiLayer> imgui_;
  std::unique_ptr<GlUiMaterials> uiMaterials_;  // UI pictures with a shader, while the UI draws here
  FpsOverlay fps_;
  std::vector<Pooled> pool_;
  std::vector<Camera*> cameras_;
  std::vector<ImageEffect*> imageEffects_;
  std::vector<std::pair<float, const Light*>> lightScratch_;
  std::array<Vec4, shaders::kMaxLights> lightSpheres_{};  // the chosen lights: position and range
  RenderStats lastStats_;
  long frameIndex_ = 0;
  int drawnWidth_ = 0, drawnHeight_ = 0;  // of this frame's drawing (pixels); 0 while minimised
};

}  // namespace engine::gl
