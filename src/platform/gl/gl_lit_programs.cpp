// Building the lit variants and handing each the frame's uniforms once per pass.
#include "platform/gl/gl_lit_programs.h"

#include <cmath>

#include "platform/engine.h"

namespace engine::gl {

using namespace shaders;

// Keeps one lit shader program per combination of feature bits and loads the camera frame's
// uniforms into each at most once per pass. Init stores the extra defines and may build variants
// ahead of time; Begin then opens a pass, Use picks, builds if necessary and activates a variant
// for a draw, and SetModelMaterial adds the values that change per model. The feature bits serve
// directly as the index into programs_, and a pass counter tells which programs still hold an
// earlier pass's values.
bool LitPrograms::Init(std::string defines, bool eager, std::string& error) {
  defines_ = std::move(defines);
  if (!eager) return true;
  for (unsigned features = 0; features < lit::kVariants; ++features) {
    // The near-cascade bit only means something with shadows; the pictures only come with models.
    bool meaningful = (features & (lit::kGlowMap | lit::kSurfaceMap)) == 0 &&
                      ((features & lit::kNearShadow) == 0 || (features & lit::kShadowed) != 0);
    if (meaningful && !Build(features, error)) return false;
  }
  return true;
}

bool LitPrograms::Build(unsigned features, std::string& error) {
  Program& p = programs_[features];
  // Set before compiling, so that Use does not retry and log a failed variant on each draw.
  p.tried = true;
  // The line directive restarts numbering after the prelude, so compile errors count from the
  // shader's own first line.
  std::string prelude = LitPrelude(features) + defines_ + "#line 1\n";
  if (!p.program.Build(prelude + kLitVertex, prelude + kLitFragment, error)) return false;
  p.viewProj = p.program.Location("uViewProj");
  p.shadowNear = p.program.Location("uShadowNear");
  p.shadowFar = p.program.Location("uShadowFar");
  p.nearReach2 = p.program.Location("uNearReach2");
  p.cameraPos = p.program.Location("uCameraPos");
  p.sunDirection = p.program.Location("uSunDirection");
  p.sunColor = p.program.Location("uSunColor");
  p.ambientSky = p.program.Location("uAmbientSky");
  p.ambientGround = p.program.Location("uAmbientGround");
  p.fogColor = p.program.Location("uFogColor");
  p.fogExponent = p.program.Location("uFogExponent");
  p.lightPosition = p.program.Location("uLightPosition");
  p.lightColor = p.program.Location("uLightColor");
  p.lightDirection = p.program.Location("uLightDirection");
  p.tint = p.program.Location("uTint");
  p.emissive = p.program.Location("uEmissive");
  p.surface = p.program.Location("uSurface");
  // Texture units never change: the surface's picture on 0, the shadow map on 1, a model's palette on 2, its
  // glow picture on 3 and its metallic-roughness picture on 4.
  p.program.Use();
  glUniform1i(p.program.Location("uTexture"), 0);
  glUniform1i(p.program.Location("uShadowMap"), 1);
  glUniform1i(p.program.Location("uPalette"), 2);
  glUniform1i(p.program.Location("uGlowMap"), kGlowMapUnit);
  glUniform1i(p.program.Location("uSurfaceMap"), kSurfaceMapUnit);
  glUseProgram(0);
  return true;
}

// Only the address is kept, so the frame must outlive the Use calls of this pass. It should not
// change meanwhile either: programs already used in the pass would keep the old values.
void LitPrograms::Begin(const LitFrame& f) {
  frame_ = &f;
  ++pass_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.shadows ? f.shadows->texture() : 0);
  glActiveTexture(GL_TEXTURE0);
}

// Begin must have run, since the frame is read at once. Requests are narrowed to what the frame
// offers: textured, lit and FarOnly with no lights in the frame selects just kTextured and
// kShadowed. Masking maps keeps stray bits from selecting another variant. Callers must check for
// null before drawing.
const GlProgram* LitPrograms::Use(bool textured, bool lights, bool shiny, Shadowing shadowing, unsigned maps) {
  const LitFrame& f = *frame_;
  unsigned shadowBits = !f.shadows || shadowing == Shadowing::None ? 0u
                        : shadowing == Shadowing::FarOnly           ? lit::kShadowed
                                                                    : lit::kShadowed | lit::kNearShadow;
  unsigned features = (textured ? lit::kTextured : 0u) | (lights && f.lightCount > 0 ? lit::kLights : 0u) |
                      (shiny ? lit::kShiny : 0u) | shadowBits |
                      (maps & (lit::kGlowMap | lit::kSurfaceMap));
  Program& p = programs_[features];
  if (!p.program.ok()) {
    if (p.tried) return nullptr;
    std::string error;
    if (!Build(features, error)) {
      Log("renderer: a lit shader does not compile: " + error);
      return nullptr;
    }
  }
  p.program.Use();
  current_ = &p;
  // Uniform values belong to the GL program object and survive switching programs, so a second use
  // in the same pass needs no upload.
  if (p.pass == pass_) return &p.program;
  p.pass = pass_;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform3fv(p.cameraPos, 1, &f.cameraPosition.x);
  glUniform3fv(p.sunDirection, 1, &f.towardsSun.x);
  glUniform3fv(p.sunColor, 1, &f.sunColor.x);
  glUniform3fv(p.ambientSky, 1, &f.ambientSky.x);
  glUniform3fv(p.ambientGround, 1, &f.ambientGround.x);
  glUniform3fv(p.fogColor, 1, &f.fogColor.x);
  // exp(-(density * d)^2) as exp2 of the squared distance times this.
  glUniform1f(p.fogExponent, -f.fogDensity * f.fogDensity * 1.4426950f);
  if (features & lit::kLights) {
    // The arrays go up whole, whatever lightCount is; slots past it carry what the frame holds,
    // zeros unless filled.
    glUniform4fv(p.lightPosition, kMaxLights, &f.lightPosition[0].x);
    glUniform4fv(p.lightColor, kMaxLights, &f.lightColor[0].x);
    glUniform4fv(p.lightDirection, kMaxLights, &f.lightDirection[0].x);
  }
  // This bit is set only when f.shadows is not null, so the pointer can be used here without
  // another test.
  if (features & lit::kShadowed) {
    glUniformMatrix4fv(p.shadowNear, 1, GL_FALSE, &f.shadows->shadowMatrix(0)[0][0]);
    glUniformMatrix4fv(p.shadowFar, 1, GL_FALSE, &f.shadows->shadowMatrix(1)[0][0]);
    float reach = f.shadows->nearReach();
    glUniform1f(p.nearReach2, reach * reach);
  }
  return &p.program;
}

// Writes to the program GL has in use, so it must follow Use with no other program activated
// between. Material values are not tracked per pass; set them again after switching variants.
void LitPrograms::SetModelMaterial(const Vec4& tint, const Vec3& emissive, float metallic, float smoothness) const {
  if (!current_) return;
  glUniform4fv(current_->tint, 1, &tint.x);
  Vec3 glow = emissive * emissive;  // gamma 2, as the shaders take colours
  glUniform3fv(current_->emissive, 1, &glow.x);
  // The third value grows exponentially with smoothness: 0 gives 2, 0.5 gives 64 and 1 gives 2048.
  glUniform3f(current_->surface, metallic, smoothness, std::exp2(1.0f + 10.0f * smoothness));
}

}  // namespace engine::gl
