// GLSL 3.30 sources. Colours from the scene are sRGB; lighting happens in (nearly) linear light and the
// result goes back to sRGB, so fog and the sky's horizon meet in the same colour.
#include "platform/gl/gl_shader_sources.h"

namespace engine::gl::shaders {

// Written for a software rasteriser as much as for a GPU. The ambient and the sun's light are worked out per
// vertex (exact on flat faces, smooth enough on the rounded ones); per pixel come the texture, the sun's
// shadow, point and spot lights, fog, and the sun's highlight on shiny surfaces. Gamma 2 (squares going
// in, roots coming out) stands in for sRGB. The lit shaders are built once per set of features (the
// defines TEXTURED, SHADOWED, SHINY and LIGHTS) and each draw uses the smallest set it needs: a CPU
// rasteriser runs both sides of a branch on a uniform, so a feature switched off by a uniform still costs
// nearly its whole price, where a define removes it. For the same reason a draw that lies wholly beyond the
// near shadow cascade is built without it (NEAR_SHADOW off): one tap of the far cascade instead of four,
// and three fewer values to interpolate. Models' materials may also bring a glow picture
// (GLOW_MAP) and a metallic-roughness picture (SURFACE_MAP).
std::string LitPrelude(unsigned features) {
  std::string prelude = "#version 330 core\n";
  if (features & lit::kTextured) prelude += "#define TEXTURED\n";
  if (features & lit::kShadowed) prelude += "#define SHADOWED\n";
  if ((features & lit::kShadowed) && (features & lit::kNearShadow)) prelude += "#define NEAR_SHADOW\n";
  if (features & lit::kShiny) prelude += "#define SHINY\n";
  if (features & lit::kLights) prelude += "#define LIGHTS\n";
  if (features & lit::kGlowMap) prelude += "#define GLOW_MAP\n";
  if (features & lit::kSurfaceMap) prelude += "#define SURFACE_MAP\n";
  return prelude;
}

const char* const kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef MODEL
// A model's vertex is placed by up to four matrices of the frame's palette (a rigid part's one node, or a
// skin's joints), found from the instance's first entry; the weights add up to 1.
// RIGID: a model without skins, whose every vertex follows its one node, fetches that matrix alone (a
// software rasteriser fetches all four and weighs them for every vertex otherwise).
layout(location = 5) in float iPaletteBase;
layout(location = 6) in uvec4 aJoints;
#ifndef RIGID
layout(location = 7) in vec4 aWeights;
#endif
uniform samplerBuffer uPalette;
mat4 PaletteMatrix(uint i) {
  int at = int(i) * 4;
  return mat4(texelFetch(uPalette, at), texelFetch(uPalette, at + 1), texelFetch(uPalette, at + 2),
              texelFetch(uPalette, at + 3));
}
// A model's material is the same for the whole draw, so it comes as uniforms: under a software rasteriser
// every vertex attribute is fetched per vertex and every output copied per vertex, constant or not.
uniform vec4 uTint;
#else
layout(location = 4) in vec2 aUVAxes;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec4 iNormal0;
layout(location = 10) in vec4 iNormal1;
layout(location = 11) in vec4 iNormal2;
layout(location = 12) in vec4 iTint;
layout(location = 13) in vec4 iEmissive;
layout(location = 15) in vec3 iUVOrigin;
#endif
layout(location = 14) in uint iLightMask;
uniform mat4 uViewProj;
uniform mat4 uShadowNear;
uniform mat4 uShadowFar;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vAmbient;
out vec3 vSun;
#ifdef SHADOWED
#ifdef NEAR_SHADOW
out vec3 vShadowNear;
#endif
out vec3 vShadowFar;
#endif
#ifndef MODEL
flat out vec3 vEmissive;
flat out float vMetallic;
flat out float vSmoothness;
flat out float vShininess;
#endif
flat out uint vLightMask;
void main() {
#ifdef MODEL
  uint base = uint(iPaletteBase);
#ifdef RIGID
  mat4 model = PaletteMatrix(base + aJoints.x);
#else
  mat4 model = PaletteMatrix(base + aJoints.x) * aWeights.x + PaletteMatrix(base + aJoints.y) * aWeights.y +
               PaletteMatrix(base + aJoints.z) * aWeights.z + PaletteMatrix(base + aJoints.w) * aWeights.w;
#endif
  vec3 n = normalize(mat3(model) * aNormal);
#else
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 n = normalize(mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal);
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = n;
#if defined(MODEL)
  vUV = aUV;
  vColor = aColor * uTint;
#else
#if defined(TEXTURED) || defined(GLOW_MAP) || defined(SURFACE_MAP)
  // Unit shapes stretch their uv by the instance's size along the named axes, so textures tile per metre.
  vec2 uv = aUV;
  if (aUVAxes.x >= 0.0) {
    int u = int(aUVAxes.x), v = int(aUVAxes.y);
    uv = aUV * vec2(length(model[u].xyz), length(model[v].xyz)) + vec2(iUVOrigin[u], iUVOrigin[v]);
  }
  vUV = uv * vec2(iNormal1.w, iNormal2.w);
#else
  vUV = vec2(0.0);
#endif
  vColor = aColor * iTint;
  vEmissive = iEmissive.rgb * iEmissive.rgb;
  vMetallic = iEmissive.w;
  vSmoothness = iNormal0.w;
  vShininess = exp2(1.0 + 10.0 * iNormal0.w);
#endif
  vAmbient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vSun = uSunColor * max(dot(n, uSunDirection), 0.0);
#ifdef SHADOWED
#ifdef NEAR_SHADOW
  vShadowNear = (uShadowNear * world).xyz;
#endif
  vShadowFar = (uShadowFar * world).xyz;
#endif
  vLightMask = iLightMask;
  gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vSun;
#ifdef SHADOWED
#ifdef NEAR_SHADOW
in vec3 vShadowNear;
#endif
in vec3 vShadowFar;
#endif
#ifdef MODEL
// The material's glow (linear light) and its surface: metallic, smoothness and the highlight's exponent.
uniform vec3 uEmissive;
uniform vec3 uSurface;
#define vEmissive uEmissive
#define vMetallic uSurface.x
#define vSmoothness uSurface.y
#define vShininess uSurface.z
#else
flat in vec3 vEmissive;
flat in float vMetallic;
flat in float vSmoothness;
flat in float vShininess;
#endif
flat in uint vLightMask;
uniform sampler2D uTexture;
uniform sampler2D uGlowMap;
uniform sampler2D uSurfaceMap;
uniform sampler2DShadow uShadowMap;
uniform float uNearReach2;
uniform vec3 uCameraPos;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogExponent;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirection[8];
out vec4 fragColor;

#ifdef SHADOWED
float SunShadow(float distance2) {
#ifndef NEAR_SHADOW
  // The whole draw lies beyond the near cascade's reach.
  vec3 p = vShadowFar;
  if (p.x <= 0.5 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return texture(uShadowMap, p);
#else
  bool near = distance2 < uNearReach2;
  vec3 p = near ? vShadowNear : vShadowFar;
  float low = near ? 0.0 : 0.5;
  if (p.x <= low || p.x >= low + 0.5 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Near, four filtered taps half a texel apart on the diagonals: each already blends its 2x2 texels, so
  // together they soften the edge over about three texels instead of stepping from texel to texel. Far off,
  // the four taps fall on one point (one filtered tap is soft enough for the few pixels a shadow covers
  // there). A CPU rasteriser runs both sides of a branch, so one set of taps serves both cascades.
  vec2 spread = near ? 0.5 / vec2(textureSize(uShadowMap, 0)) : vec2(0.0);
  return 0.25 * (texture(uShadowMap, vec3(p.xy - spread, p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(spread.x, -spread.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(-spread.x, spread.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + spread, p.z)));
#endif
}
#endif

void main() {
  vec4 base = vColor;
#ifdef TEXTURED
  base *= texture(uTexture, vUV);
#endif
  vec3 toEye = uCameraPos - vWorld;
  float distance2 = dot(toEye, toEye);
#ifdef SHADOWED
  float lit = SunShadow(distance2);
#else
  float lit = 1.0;
#endif
  vec3 light = vAmbient + vSun * lit;
  vec3 specular = vec3(0.0);
  vec3 glow = vEmissive;
#ifdef GLOW_MAP
  vec3 glowPicture = texture(uGlowMap, vUV).rgb;
  glow *= glowPicture * glowPicture;
#endif
  float smoothness = vSmoothness, shininess = vShininess, metallic = vMetallic;
#ifdef SURFACE_MAP
  vec4 surface = texture(uSurfaceMap, vUV);
  smoothness = 1.0 - (1.0 - vSmoothness) * surface.g;
  shininess = exp2(1.0 + 10.0 * smoothness);
  metallic *= surface.b;
#endif
#if defined(SHINY) || defined(LIGHTS)
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
#endif
#ifdef SHINY
  vec3 h = normalize(uSunDirection + toEye * inversesqrt(max(distance2, 1e-8)));
  // exp2(s * (x - 1)) stands in for pow(x, s): the same highlight near its peak, one instruction cheaper.
  specular = uSunColor * (exp2(shininess * (max(dot(n, h), 0.0) - 1.0)) * smoothness * lit) *
             step(0.0, dot(n, uSunDirection));
#endif
#ifdef LIGHTS
  // Only the lights that reach this instance: the loop runs as many times as its mask has bits.
  for (uint mask = vLightMask; mask != 0u; mask &= mask - 1u) {
    int i = int(log2(float(mask & (~mask + 1u))));  // the lowest bit's index (findLSB needs GLSL 4)
    vec3 d = uLightPosition[i].xyz - vWorld;
    float len2 = max(dot(d, d), 1e-8);
    float x2 = len2 * uLightPosition[i].w;
    if (x2 >= 1.0) continue;
    vec3 l = d * inversesqrt(len2);
    float falloff = 1.0 - x2;
    float atten = falloff * falloff / (1.0 + 25.0 * x2);
    if (uLightColor[i].w > 0.5) {
      float cosOuter = uLightDirection[i].w;
      atten *= smoothstep(cosOuter, mix(cosOuter, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
    }
    light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * atten);
  }
#endif
#ifdef SKY
  // The sky glows as it is painted; what does not glow (the hills) is lit. Fog comes with nearness to the
  // horizon rather than distance, so the sky meets the fogged ground in the fog's colour.
#ifdef GLOW_MAP
  vec3 color = vEmissive.r + vEmissive.g + vEmissive.b > 0.0 ? glow : base.rgb * base.rgb * light;
#else
  vec3 color = base.rgb * base.rgb * (vEmissive.r + vEmissive.g + vEmissive.b > 0.0 ? vec3(1.0) : light);
#endif
  color = mix(uFogColor, color, smoothstep(0.0, 0.25, -toEye.y * inversesqrt(max(distance2, 1e-8))));
#else
#ifdef SURFACE_MAP
  // Metal takes little light into its body and tints its highlight with its own colour.
  vec3 albedo = base.rgb * base.rgb;
  vec3 color = albedo * (light * (1.0 - 0.75 * metallic)) + specular * mix(vec3(1.0), albedo, metallic) + glow;
#else
  vec3 color = base.rgb * base.rgb * light + specular + glow;
#endif
  color = mix(uFogColor, color, exp2(uFogExponent * distance2));
#endif
  fragColor = vec4(sqrt(color), base.a);
}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0); }
)";

const char* const kModelDepthVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 5) in float iPaletteBase;
layout(location = 6) in uvec4 aJoints;
#ifndef RIGID
layout(location = 7) in vec4 aWeights;
#endif
uniform mat4 uLightViewProj;
uniform samplerBuffer uPalette;
mat4 PaletteMatrix(uint i) {
  int at = int(i) * 4;
  return mat4(texelFetch(uPalette, at), texelFetch(uPalette, at + 1), texelFetch(uPalette, at + 2),
              texelFetch(uPalette, at + 3));
}
void main() {
  uint base = uint(iPaletteBase);
#ifdef RIGID
  mat4 model = PaletteMatrix(base + aJoints.x);
#else
  mat4 model = PaletteMatrix(base + aJoints.x) * aWeights.x + PaletteMatrix(base + aJoints.y) * aWeights.y +
               PaletteMatrix(base + aJoints.z) * aWeights.z + PaletteMatrix(base + aJoints.w) * aWeights.w;
#endif
  gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// A triangle over the whole screen at the far plane: only pixels no mesh covered get sky. The view ray is
// worked out at the three corners and interpolated (it is linear across the screen before it is
// normalised), and the per-pixel colour uses a square root and repeated squaring rather than pow: the sky
// covers much of the screen and pow costs a logarithm and an exponential per pixel on a CPU rasteriser.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz * sign(far.w);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunCos;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float h = dir.y;
  vec3 color = h >= 0.0 ? mix(uHorizonColor, uSkyColor, sqrt(h))
                        : mix(uHorizonColor, uGroundColor, min(-h * 6.0, 1.0));
  float s = max(dot(dir, uSunDirection), 0.0);
  float disc = smoothstep(uSunCos, mix(uSunCos, 1.0, 0.35), s);
  float s4 = (s * s) * (s * s);
  float s16 = (s4 * s4) * (s4 * s4);
  float s32 = s16 * s16;
  float glow = s32 * s32 * s32 * 0.35;  // s to the 96th: a soft glow around the disc
  color += uSunColor * (disc + glow) * step(0.0, h + 0.02);
  fragColor = vec4(min(color, vec3(1.0)), 1.0);
}
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPos;
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
  vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (iPositionSize.w * 0.5);
  vCorner = aCorner;
  vColor = iColor;
  vDistance = length(world - uCameraPos);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
uniform int uAdditive;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  float a = vColor.a * smoothstep(1.0, 0.25, length(vCorner));
  if (a <= 0.002) discard;
  float fog = exp(-(uFogDensity * vDistance) * (uFogDensity * vDistance));
  if (uAdditive != 0) {
    fragColor = vec4(vColor.rgb * a * fog, 1.0);
  } else {
    fragColor = vec4(mix(uFogColor, vColor.rgb, fog), a);
  }
}
)";

const char* const kBlitVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCopyFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

// Edge smoothing after the picture is made (the well-known fast approximate filter): the luminance of the
// four diagonal neighbours gives the edge's direction, and two or four taps along it give the blend; where
// the wider blend overshoots the local range, the narrower is kept. Nine texture reads a pixel. Built with
// OVERLAY, it also lays uOverlay over the smoothed picture by the overlay's alpha: a camera effect whose
// last pass does only that (a blur over the picture) is then folded into this pass, one full-screen pass
// fewer. The overlay is smooth already, so smoothing the picture under it gives what smoothing both would.
const char* const kFxaaFragment = R"(in vec2 uv;
uniform sampler2D _MainTex;
uniform vec2 uTexel;
#ifdef OVERLAY
uniform sampler2D uOverlay;
#endif
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // The centre and its diagonal neighbours sit on whole texels (the filter writes a picture of its source's
  // size), so they are fetched, not filtered; the picture's edges are clamped as a filtered read would be.
  ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(_MainTex, 0) - 1;
  vec3 m = texelFetch(_MainTex, at, 0).rgb;
  float nw = Luma(texelFetch(_MainTex, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float ne = Luma(texelFetch(_MainTex, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float sw = Luma(texelFetch(_MainTex, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float se = Luma(texelFetch(_MainTex, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lm = Luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(_MainTex, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(_MainTex, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, uv - dir * 0.5).rgb + texture(_MainTex, uv + dir * 0.5).rgb);
  float lb = Luma(b);
  vec3 smoothed = lb < lo || lb > hi ? a : b;
#ifdef OVERLAY
  vec4 over = texture(uOverlay, uv);
  smoothed = mix(smoothed, over.rgb, over.a);
#endif
  fragColor = vec4(smoothed, 1.0);
}
)";

// Lays uOverlay over the picture by the overlay's alpha: what an effect's overlay pass does, for when it
// was held back for the edge filter and must be drawn after all.
const char* const kOverlayFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D uOverlay;
out vec4 fragColor;
void main() {
  vec4 over = texture(uOverlay, uv);
  fragColor = vec4(mix(texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).rgb, over.rgb, over.a), 1.0);
}
)";

const char* const kEffectPrelude = R"(#version 330 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
#line 1
)";

}  // namespace engine::gl::shaders
