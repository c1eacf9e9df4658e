// Effect shaders: loading, splitting into passes, binding material properties, and the full-screen draw.
#include "platform/gl/gl_effects.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/gl/gl_shader_sources.h"

namespace engine::gl {

// Turns effect shader text into compiled passes and draws them over a whole destination texture.
// Run looks up the material's effect through Find, which on first use loads the text, splits it,
// builds one program per pass and caches the result; Draw then sets the target, state and source,
// BindEffectInputs feeds the remaining uniforms, and FullScreen issues the triangle. Whatever
// fails along the way falls back to the plain copy built by Init, so Init must succeed before
// anything is drawn. OverlayOf and Overlay let a caller handle overlay passes separately.
std::vector<std::string> SplitPasses(std::string_view source) {
  std::string common;
  std::vector<std::string> passes;
  bool inPass = false;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    // The marker line itself goes into no pass, since GLSL has no such directive. PassOverlays
    // uses the same prefix test, which keeps its list index for index with this one.
    if (line.rfind("#pass", 0) == 0) {
      passes.emplace_back();
      inPass = true;
    } else {
      std::string& into = inPass ? passes.back() : common;
      into.append(line);
      into.push_back('\n');
    }
    if (end == source.size()) break;
    start = end + 1;
  }
  if (passes.empty()) return {common};
  // With common text C and two markers followed by A and B, the result is C+A and C+B. Text shared
  // by the passes therefore has to stand above the first marker.
  for (auto& p : passes) p = common + p;
  return passes;
}

// Reads the two words after each marker: "#pass overlay _Grain" yields "_Grain", while "#pass" or
// "#pass blur" yields an empty string. A text without markers yields one empty entry, matching the
// single pass SplitPasses returns for it.
std::vector<std::string> PassOverlays(std::string_view source) {
  std::vector<std::string> overlays;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (line.rfind("#pass", 0) == 0) {
      std::istringstream words{std::string(line.substr(5))};
      std::string kind, texture;
      words >> kind >> texture;
      overlays.push_back(kind == "overlay" ? texture : std::string());
    }
    start = end + 1;
  }
  if (overlays.empty()) overlays.emplace_back();
  return overlays;
}

// Deleting GL objects needs the context still current, so this must be destroyed before the
// context is.
GlEffects::~GlEffects() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GlEffects::Init(std::string& error) {
  copy_.program = std::make_unique<GlProgram>();
  if (!copy_.program->Build(shaders::kBlitVertex, shaders::kCopyFragment, error)) return false;
  copy_.mainTex = copy_.program->Location("_MainTex");
  overlay_.program = std::make_unique<GlProgram>();
  if (!overlay_.program->Build(shaders::kBlitVertex, shaders::kOverlayFragment, error)) return false;
  overlay_.mainTex = overlay_.program->Location("_MainTex");
  overlayTexture_ = overlay_.program->Location("uOverlay");
  glGenVertexArrays(1, &vao_);  // the core profile draws nothing without one, attributes or not
  return true;
}

// Text held in memory wins over a file of the same name.
bool GlEffects::LoadSource(const std::string& name, std::string& source) const {
  if (const std::string* held = Shader::FindSource(name)) {
    source = *held;
    return true;
  }
  std::ifstream in(shaderDir_ + "/" + name + ".glsl");
  if (!in) {
    Log("renderer: no effect shader '" + name + "' (" + shaderDir_ + "/" + name + ".glsl); drawing plainly");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  source = text.str();
  return true;
}

// Resolves names to property ids once, when the program is built, so that drawing looks properties
// up by id. The skip list holds the uniforms Draw sets itself.
std::vector<EffectBinding> EffectBindings(const GlProgram& program, std::initializer_list<std::string_view> skip) {
  std::vector<EffectBinding> bindings;
  for (const auto& u : program.uniforms()) {
    if (std::find(skip.begin(), skip.end(), u.name) != skip.end()) continue;
    bindings.push_back({u.location, u.type, Shader::PropertyToID(u.name)});
  }
  return bindings;
}

GlEffects::Effect& GlEffects::Find(const std::string& name) {
  if (auto it = effects_.find(name); it != effects_.end()) return it->second;
  // The entry is made before loading, so a failed effect stays cached with no passes: it is
  // neither retried nor logged again, and Run copies plainly. References to it stay valid because
  // std::map does not move its elements.
  Effect& effect = effects_[name];
  std::string source;
  if (!LoadSource(name, source)) return effect;
  std::vector<Pass> passes;
  std::vector<std::string> overlays = PassOverlays(source);
  int index = 0;
  for (const std::string& body : SplitPasses(source)) {
    Pass pass;
    pass.program = std::make_unique<GlProgram>();
    std::string error;
    if (!pass.program->Build(shaders::kBlitVertex, std::string(shaders::kEffectPrelude) + body, error)) {
      Log("renderer: effect shader '" + name + "' pass " + std::to_string(index) + ": " + error + "; copying plainly");
      return effect;
    }
    pass.mainTex = pass.program->Location("_MainTex");
    pass.texelSize = pass.program->Location("_MainTex_TexelSize");
    pass.bindings = EffectBindings(*pass.program, {"_MainTex", "_MainTex_TexelSize"});
    const std::string& overlay = overlays[static_cast<size_t>(index)];
    if (!overlay.empty()) pass.overlay = Shader::PropertyToID(overlay);
    passes.push_back(std::move(pass));
    ++index;
  }
  // Passes are published only once all of them have built; one failing pass leaves the whole
  // effect empty, not half usable.
  effect.passes = std::move(passes);
  return effect;
}

// Sets uniforms on the program currently in use, so Draw must have run first. Units are handed out
// in binding order and only to samplers: with firstUnit 1, two textures take units 1 and 2.
void BindEffectInputs(const std::vector<EffectBinding>& bindings, const Material* material, TextureLibrary& textures,
                      int firstUnit) {
  int unit = firstUnit;
  for (const EffectBinding& b : bindings) {
    const MaterialProperty* p = material ? material->FindProperty(b.property) : nullptr;
    if (!p) p = Shader::globals().FindProperty(b.property);
    if (b.type == GL_SAMPLER_2D) {
      // The cast gives null for a texture of another class, which is then treated like an unset
      // one. A sampler is bound even without a property, so it cannot read what an earlier draw
      // left on its unit.
      const GlTexture* texture = p ? dynamic_cast<const GlTexture*>(p->texture.get()) : nullptr;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, texture ? texture->texture() : textures.White().texture());
      glUniform1i(b.location, unit++);
      continue;
    }
    if (!p) continue;  // the shader's own default stands
    // Scalars and vectors are read from the start of the property's matrix storage, so a vec3
    // takes the first three floats and a mat4 all sixteen. An int uniform truncates the first
    // float: 2.7 becomes 2.
    const float* v = &p->value[0][0];
    switch (b.type) {
      case GL_FLOAT:
        glUniform1f(b.location, v[0]);
        break;
      case GL_FLOAT_VEC2:
        glUniform2fv(b.location, 1, v);
        break;
      case GL_FLOAT_VEC3:
        glUniform3fv(b.location, 1, v);
        break;
      case GL_FLOAT_VEC4:
        glUniform4fv(b.location, 1, v);
        break;
      case GL_FLOAT_MAT4:
        glUniformMatrix4fv(b.location, 1, GL_FALSE, v);
        break;
      case GL_INT:
        glUniform1i(b.location, static_cast<GLint>(v[0]));
        break;
      default:
        break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

void GlEffects::Run(const GlTexture& source, const GlTexture& destination, const Material* material, int pass,
                    TextureLibrary& textures) {
  const Pass* chosen = &copy_;
  if (material && !material->shader.empty()) {
    Effect& effect = Find(material->shader);
    if (pass >= 0 && static_cast<size_t>(pass) < effect.passes.size()) {
      // An effect with no passes was already reported by Find, so only a bad index into a working
      // effect is logged, once per effect.
      chosen = &effect.passes[static_cast<size_t>(pass)];
    } else if (!effect.passes.empty() && !effect.reportedPass) {
      Log("renderer: effect shader '" + material->shader + "' has no pass " + std::to_string(pass) +
          "; copying plainly");
      effect.reportedPass = true;
    }
  }
  Draw(*chosen, source, destination);
  // Unit 0 already holds the source, so the material's textures start at 1. The plain copy has no
  // bindings, which makes this call harmless for it.
  BindEffectInputs(chosen->bindings, material, textures, 1);
  FullScreen();
}

const GlTexture* GlEffects::OverlayOf(const Material* material, int pass) {
  if (!material || material->shader.empty()) return nullptr;
  Effect& effect = Find(material->shader);
  if (pass < 0 || static_cast<size_t>(pass) >= effect.passes.size()) return nullptr;
  int property = effect.passes[static_cast<size_t>(pass)].overlay;
  // Ordinary passes keep the id at -1; only a marker that names an overlay texture sets it.
  if (property < 0) return nullptr;
  const MaterialProperty* p = material->FindProperty(property);
  if (!p) p = Shader::globals().FindProperty(property);
  return p ? dynamic_cast<const GlTexture*>(p->texture.get()) : nullptr;
}

void GlEffects::Overlay(const GlTexture& source, const GlTexture& overlay, const GlTexture& destination) {
  Draw(overlay_, source, destination);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, overlay.texture());
  glUniform1i(overlayTexture_, 1);
  glActiveTexture(GL_TEXTURE0);
  FullScreen();
}

// Binds the destination and the pass's program and source; the caller binds the rest and draws.
void GlEffects::Draw(const Pass& pass, const GlTexture& source, const GlTexture& destination) {
  glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer());
  glViewport(0, 0, destination.width(), destination.height());
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  pass.program->Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glUniform1i(pass.mainTex, 0);
  // For an 800 by 600 source this is (0.00125, 0.00167, 800, 600): the size of a texel, then the
  // size in pixels. The location is negative when the shader does not use the uniform.
  if (pass.texelSize >= 0) {
    float w = static_cast<float>(source.width()), h = static_cast<float>(source.height());
    glUniform4f(pass.texelSize, 1.0f / w, 1.0f / h, w, h);
  }
}

void GlEffects::FullScreen() {
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDraw();
  glBindVertexArray(0);
  // Draw turned depth writes off. They must come back on because glClear obeys the mask, and a
  // later depth clear would otherwise do nothing. Depth test, blending and culling stay off, so
  // later passes must set what they need.
  glDepthMask(GL_TRUE);
}

}  // namespace engine::gl
