// The lit shading's programs, one per set of features, and the frame's values they share. The shape pass and
// the model pass each keep a set (models are built with MODEL: their placement comes from a palette of
// matrices instead of per-instance attributes). A program gets the frame's uniforms when it is first used
// in a pass. Main thread only.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "platform/gl/gl_program.h"
#include "platform/gl/gl_shader_sources.h"
#include "platform/gl/gl_shadow_map.h"
#include "platform/mathf.h"

namespace engine::gl {

// Everything the lit shading needs from one camera's frame. Colours are linear light.
struct LitFrame {
  Mat4 viewProj{1.0f};
  Vec3 cameraPosition{0.0f};
  Vec3 towardsSun{0.0f, 1.0f, 0.0f};
  Vec3 sunColor{0.0f};
  const GlShadowMap* shadows = nullptr;  // null: no sun shadows this frame
  Vec3 ambientSky{0.0f};
  Vec3 ambientGround{0.0f};
  Vec3 fogColor{0.0f};
  float fogDensity = 0.0f;
  int lightCount = 0;
  std::array<Vec4, shaders::kMaxLights> lightPosition{};   // w: 1 / range^2
  std::array<Vec4, shaders::kMaxLights> lightColor{};      // w: 1 for a spot
  std::array<Vec4, shaders::kMaxLights> lightDirection{};  // w: cos of half the cone
};

// How a draw reads the sun's shadow: not at all, from the far cascade only (it lies wholly beyond the near
// cascade's reach), or from both.
enum class Shadowing { None, FarOnly, NearAndFar };
inline Shadowing ShadowingOf(bool shadowed, bool nearMayShade) {
  if (!shadowed) return Shadowing::None;
  return nearMayShade ? Shadowing::NearAndFar : Shadowing::FarOnly;
}

class LitPrograms {
 public:
  // defines: extra lines after the features' (e.g. "#define MODEL\n"). Variants are compiled on first use
  // unless eager is set; eager builds only those without the models' pictures (kGlowMap, kSurfaceMap).
  bool Init(std::string defines, bool eager, std::string& error);
  // Starts a lit pass: binds the shadow map and makes every program's uniforms stale.
  void Begin(const LitFrame& frame);
  // Makes the program of these features current (the frame's lights and shadows permitting); null if it
  // does not compile (logged once). maps: lit::kGlowMap and lit::kSurfaceMap, whose pictures the caller
  // binds on kGlowMapUnit and kSurfaceMapUnit.
  const GlProgram* Use(bool textured, bool lights, bool shiny, Shadowing shadowing, unsigned maps = 0);
  static constexpr int kGlowMapUnit = 3, kSurfaceMapUnit = 4;
  // A model's material, for the program Use made current (models' programs take it as uniforms; shapes take
  // theirs per instance). emissive: sRGB glow colour; smoothness and metallic: 0..1.
  void SetModelMaterial(const Vec4& tint, const Vec3& emissive, float metallic, float smoothness) const;

 private:
  struct Program {
    GlProgram program;
    GLint viewProj, shadowNear, shadowFar, nearReach2, cameraPos, sunDirection, sunColor, ambientSky, ambientGround,
        fogColor, fogExponent, lightPosition, lightColor, lightDirection, tint, emissive, surface;
    unsigned pass = ~0u;  // the lit pass whose uniforms it holds
    bool tried = false;
  };
  bool Build(unsigned features, std::string& error);

  std::string defines_;
  std::array<Program, shaders::lit::kVariants> programs_{};
  const LitFrame* frame_ = nullptr;
  const Program* current_ = nullptr;
  unsigned pass_ = 0;
};

}  // namespace engine::gl
