// Full-screen passes: the plain copy, and effect shaders (from memory or assets/shaders/<name>.glsl) whose
// uniforms are fed by name from a material's properties, then from the global ones.
#pragma once

#include <epoxy/gl.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/gl_program.h"
#include "platform/gl/gl_texture.h"
#include "platform/render.h"

namespace engine::gl {

// Splits an effect shader's text into its passes: the text before the first "#pass" line is put before
// every pass; a text without such a line is a single pass.
std::vector<std::string> SplitPasses(std::string_view source);
// For each pass, the texture its "#pass overlay <texture>" line names, or "" for a plain "#pass": such a
// pass promises to do nothing but lay that texture over _MainTex by the texture's alpha, so the renderer
// may fold it into its edge filter.
std::vector<std::string> PassOverlays(std::string_view source);

// A uniform of an effect program fed from a material property (or the global one) of the same name.
struct EffectBinding {
  GLint location;
  GLenum type;
  int property;
};
// The program's uniforms other than those named in skip, as bindings.
std::vector<EffectBinding> EffectBindings(const GlProgram& program, std::initializer_list<std::string_view> skip);
// Sets each bound uniform from the material, else the globals; textures take units from firstUnit on (white
// when unset). Leaves texture unit 0 active.
void BindEffectInputs(const std::vector<EffectBinding>& bindings, const Material* material, TextureLibrary& textures,
                      int firstUnit);

class GlEffects {
 public:
  explicit GlEffects(std::string shaderDir) : shaderDir_(std::move(shaderDir)) {}
  ~GlEffects();
  GlEffects(const GlEffects&) = delete;
  GlEffects& operator=(const GlEffects&) = delete;

  bool Init(std::string& error);
  // An effect shader's text, from memory or the shader folder; false (logged) when there is none.
  bool LoadSource(const std::string& name, std::string& source) const;
  // Draws source into destination's framebuffer through the material's pass, or plainly. They must differ.
  void Run(const GlTexture& source, const GlTexture& destination, const Material* material, int pass,
           TextureLibrary& textures);
  // When the material's pass is an overlay pass, the texture it lays over its source (from the material,
  // else the globals); null otherwise, or when that texture is unset or not this renderer's.
  const GlTexture* OverlayOf(const Material* material, int pass);
  // What an overlay pass draws, with the texture given: overlay over source, into destination.
  void Overlay(const GlTexture& source, const GlTexture& overlay, const GlTexture& destination);

 private:
  struct Pass {
    std::unique_ptr<GlProgram> program;
    GLint mainTex = -1;
    GLint texelSize = -1;
    std::vector<EffectBinding> bindings;
    int overlay = -1;  // the property id of the texture an overlay pass lays over its source
  };
  struct Effect {
    std::vector<Pass> passes;
    bool reportedPass = false;
  };
  Effect& Find(const std::string& name);
  void Draw(const Pass& pass, const GlTexture& source, const GlTexture& destination);
  void FullScreen();  // the triangle over the whole destination

  std::string shaderDir_;
  Pass copy_;
  Pass overlay_;
  GLint overlayTexture_ = -1;
  GLuint vao_ = 0;
  std::map<std::string, Effect, std::less<>> effects_;
};

}  // namespace engine::gl
