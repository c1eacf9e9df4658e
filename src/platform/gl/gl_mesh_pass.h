// Draws the scene's MeshRenderers: shapes as instances of five unit meshes, gathered per camera into one
// instanced draw per (shape, texture, blending), culled against the view and the sun's shadow map; run-time
// meshes one draw each, uploaded again when they change.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gl/gl_lit_programs.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_shader_sources.h"
#include "platform/gl/gl_shadow_map.h"
#include "platform/gl/gl_texture.h"
#include "platform/gl/shape_meshes.h"
#include "platform/render.h"

namespace engine::gl {

class GlMeshPass {
 public:
  GlMeshPass() = default;
  ~GlMeshPass();
  GlMeshPass(const GlMeshPass&) = delete;
  GlMeshPass& operator=(const GlMeshPass&) = delete;

  bool Init(std::string& error);
  // Gathers what the camera sees and, when shadows is set, what throws shadows into its map. lights: the
  // frame's point and spot lights as (position, range), in the order the lit shader gets them. eye: where the
  // camera is drawn from.
  void Collect(const Mat4& viewProj, const Vec3& eye, int cullingMask, const GlShadowMap* shadows,
               std::span<const Vec4> lights, TextureLibrary& textures);
  bool hasShadowCasters() const;
  // The lowest bottom (metres) of what this frame draws that receives the sun's shadow; +inf for nothing.
  float lowestReceiver() const { return lowestReceiver_; }
  void DrawShadowCasters(const GlShadowMap& map);
  void DrawOpaque(const LitFrame& frame, TextureLibrary& textures);
  void DrawTransparent(const LitFrame& frame, TextureLibrary& textures);
  // Lets go of the GPU copies of run-time meshes that no longer exist.
  void Sweep();

 private:
  struct Instance {
    Vec4 model[4];
    Vec4 normal[3];  // w: smoothness, tiling u, tiling v
    Vec4 tint;
    Vec4 emissive;
    std::uint32_t lightMask;
    Vec3 uvOrigin;
  };
  struct Item {
    std::uint32_t key;
    std::uint32_t index;
    float nearness = 0.0f;  // metres from the eye to the piece's sphere; opaque pieces draw nearest first
  };
  struct Batch {
    std::uint32_t key;
    UnitShape shape;
    int texture;  // index from the texture library
    bool transparent;
    int first;
    int count;
  };
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct CustomMesh {
    GpuMesh gpu;
    std::weak_ptr<Mesh> mesh;
    std::uint64_t version = ~std::uint64_t{0};
    bool valid = false;
    bool reported = false;
    Vec3 boundsCentre{0.0f};
    float boundsRadius = 0.0f;
  };
  struct CustomDraw {
    CustomMesh* mesh;
    const Material* material;
    Instance instance;
    bool visible;
    bool casts;  // into the far cascade
    bool castsNear;
  };

  static Instance MakeInstance(const Mat4& model, const Material& material);
  // Adds one drawn piece (or tile) of a renderer.
  // Adds a tile of a flat piece (box or plane), halved while a point light reaches it; lengths in metres.
  void AddFlat(const Mat4& model, UnitShape shape, const Vec3& uvOrigin, float lengthX, float lengthZ,
               const Material& material, int texture, bool mayCast);
  void AddPiece(const Mat4& model, UnitShape shape, const Vec3& uvOrigin, const Material& material, int texture,
                bool mayCast);
  void MakeUnitMesh(UnitShape shape);
  void Upload(CustomMesh& entry, const Mesh& mesh);
  void BindInstances(size_t firstInstance);
  void SetInstanceConstants(const Instance& instance);
  void DrawBatches(bool transparent, TextureLibrary& textures);
  void DrawCustoms(bool transparent, TextureLibrary& textures);
  void Release(GpuMesh& mesh);

  // This frame's state while collecting.
  const GlShadowMap* shadows_ = nullptr;
  Vec3 eye_{0.0f};
  std::span<const Vec4> lights_;
  const void* frustum_ = nullptr;
  float lowestReceiver_ = 0.0f;

  LitPrograms lit_;
  GlProgram depth_;
  GLint depthViewProj_ = -1;
  std::array<GpuMesh, static_cast<size_t>(UnitShape::Count)> unitMeshes_{};
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;

  std::vector<Instance> instances_, upload_;
  std::vector<Item> items_;
  std::array<std::vector<Item>, GlShadowMap::kCascades> casterItems_;
  std::vector<Batch> batches_;
  std::array<std::vector<Batch>, GlShadowMap::kCascades> casterBatches_;
  std::vector<CustomDraw> customs_;
  std::map<std::uint64_t, CustomMesh> customCache_;
  std::vector<float> vertexScratch_;
  std::vector<std::uint32_t> indexScratch_;
};

}  // namespace engine::gl
