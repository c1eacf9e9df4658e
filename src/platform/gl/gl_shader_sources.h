// The renderer's own GLSL: lit meshes (instanced), the sun's depth pass, the sky, particles and blits.
#pragma once

#include <string>

namespace engine::gl::shaders {

// Vertex attribute locations shared by the mesh programs and the vertex arrays that feed them.
enum Attribute : unsigned {
  kPosition = 0,
  kNormal = 1,
  kUV = 2,
  kColor = 3,
  kUVAxes = 4,
  kModel0 = 5,   // 5..8: the model matrix, by column (models: 5 the palette base, 6 joints, 7 weights)
  kNormal0 = 9,  // 9..11: the normal matrix, by column; w holds smoothness, tiling u, tiling v
  kTint = 12,    // material colour
  kEmissive = 13,   // glow colour; w: metallic (models' surface pictures)
  kLightMask = 14,  // which of the frame's point and spot lights reach the instance (one bit each)
  kUVOrigin = 15,   // metres from the whole shape's low corner to this tile's, for the texture to run on
};
inline constexpr int kMaxLights = 8;
inline constexpr unsigned kPaletteBase = 5, kJoints = 6, kWeights = 7;

// The features a lit program is built with; a draw picks the program of exactly the ones it needs.
namespace lit {
// kGlowMap: an emissive picture scales the glow; kSurfaceMap: a metallic-roughness picture (roughness in
// green, metallic in blue) scales the surface's roughness and metallic factors.
// kNearShadow (with kShadowed): the draw may reach into the near cascade; without it, only the far cascade
// is read, with one tap.
enum Feature : unsigned {
  kTextured = 1,
  kShadowed = 2,
  kShiny = 4,
  kLights = 8,
  kGlowMap = 16,
  kSurfaceMap = 32,
  kNearShadow = 64
};
inline constexpr unsigned kVariants = 128;
}  // namespace lit
// The lit sources start after this: the version line and the features' defines (a "#line 1" goes after any
// further defines).
std::string LitPrelude(unsigned features);
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
// A model placed by its palette (see MODEL and RIGID in the lit shader), without its #version line.
extern const char* const kModelDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kBlitVertex;
extern const char* const kCopyFragment;
extern const char* const kFxaaFragment;  // without its #version line: built plainly and with OVERLAY
extern const char* const kOverlayFragment;
// Put before an effect shader's pass: the inputs every pass has.
extern const char* const kEffectPrelude;

}  // namespace engine::gl::shaders
