// Draws the enabled glTF models. Each model asset is uploaded once as one vertex and one index buffer, its
// triangles grouped by material, and every vertex names up to four entries of a palette of matrices: a
// rigid part's node, or a skin's joints (skinning in the vertex shader). Each frame the palette holds the
// nodes of every model drawn; all models of one asset then draw in one instanced call per material (and one
// per shadow cascade), however many parts or copies there are.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gl/gl_lit_programs.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_shadow_map.h"
#include "platform/gl/gl_texture.h"
#include "platform/model.h"
#include "platform/render.h"

namespace engine::gl {

class GlModelPass {
 public:
  GlModelPass() = default;
  ~GlModelPass();
  GlModelPass(const GlModelPass&) = delete;
  GlModelPass& operator=(const GlModelPass&) = delete;

  bool Init(std::string& error);
  // Gathers the models the camera sees and, with shadows, those that throw shadows into its map. lights:
  // the frame's point and spot lights as (position, range), in the lit shader's order.
  // eye: the camera's position, which sky models are kept centred on; hidden: the distance (m) beyond which
  // nothing can be seen (the fog's). lowestReceiver: the lowest bottom (m) of the other things this frame
  // draws that receive the sun's shadow, +inf for none.
  void Collect(const Mat4& viewProj, const Vec3& eye, float hidden, int cullingMask, const GlShadowMap* shadows,
               std::span<const Vec4> lights, float lowestReceiver);
  bool hasShadowCasters() const {
    return !casterBatches_[GlShadowMap::kCascades - 1].empty() || !stillBatches_.empty();
  }
  // The casters of the far cascade whose nodes have not moved are kept apart: they are drawn into the shadow
  // map's still picture, again only when that set changes (one comes, goes or moves; a model seen moving is
  // drawn with the moving casters from then on). The rest are drawn every frame by DrawShadowCasters.
  bool stillCastersChanged() const { return stillChanged_; }
  void DrawStillCasters(const GlShadowMap& map);
  void DrawShadowCasters(const GlShadowMap& map);
  void DrawOpaque(const LitFrame& frame, TextureLibrary& textures);
  void DrawTransparent(const LitFrame& frame, TextureLibrary& textures);
  // Sky models, after the opaque ones; false when there are none (the plain sky is drawn then).
  bool DrawSky(const LitFrame& frame, TextureLibrary& textures);

 private:
  struct Part {
    GLsizei first = 0;  // indices
    GLsizei count = 0;
    bool transparent = false;
    bool doubleSided = false;
    bool shiny = false;
    Vec4 tint{1.0f};
    Vec3 emissive{0.0f};
    int material = -1;  // the asset's material index; -1 for the default white
    float smoothness = 0.0f;
    float metallic = 0.0f;
    GlTexture* texture = nullptr;         // null: white
    GlTexture* glowTexture = nullptr;     // scales emissive; null: none
    GlTexture* surfaceTexture = nullptr;  // metallic-roughness; null: the factors alone
  };
  // What one palette entry of a model holds: a node's placement, times a joint's inverse bind for skins.
  struct Slot {
    int node = -1;
    int skin = -1;
    int joint = -1;
  };
  // The box, in the space its palette entry places, around the vertices that follow that entry.
  struct SlotBox {
    Vec3 lo{std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max()};
    Vec3 centre{0.0f};
    Vec3 half{-1.0f};
  };
  struct Sphere {
    Vec3 centre;
    float radius;
  };
  struct GpuModel {
    std::uint32_t id = 0;
    std::shared_ptr<const ModelAsset> asset;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Part> parts;  // opaque ones first
    GLsizei opaqueIndices = 0;
    std::vector<Slot> slots;
    std::vector<SlotBox> slotBoxes;  // by slot
    std::vector<std::unique_ptr<GlTexture>> textures;  // by image, made when a material uses one
    bool rigid = true;  // no skinned mesh: each vertex follows one node (the RIGID programs)
  };
  struct Instance {
    float paletteBase;
    std::uint32_t lightMask;
  };
  struct Item {
    std::uint64_t key;
    std::uint32_t instance;
  };
  struct Batch {
    std::uint64_t key;
    GpuModel* model;
    int part;  // -1 for a shadow batch: every opaque triangle
    int first;
    int count;
    Vec4 tint{1.0f};  // times the part's own: see-through models' colour and alpha
  };
  // A see-through model of this frame, drawn on its own, farthest first.
  struct TintedModel {
    float distance;  // from the camera, metres
    std::uint32_t instance;
    GpuModel* model;
    Vec4 tint;
    std::uint64_t flags;
  };

  // A moving caster of a cascade, kept until the frame's lowest receiver is known.
  struct Mover {
    Item item;
    Vec3 centre;  // of its bounding sphere, metres
    float radius;
  };

  struct Still {
    const Model* model;
    std::uint64_t hash;  // of its palette entries and asset
    bool operator==(const Still&) const = default;
  };

  GpuModel& Upload(const std::shared_ptr<const ModelAsset>& asset);
  bool IsMover(const Model* m) const { return std::binary_search(movers_.begin(), movers_.end(), m); }
  // Around the model's vertices as its palette entries from first place them; lowest: its box's lowest corner.
  Sphere Bounds(const GpuModel& g, size_t first, Vec3& lowest) const;
  std::uint64_t PaletteHash(size_t first, size_t count, std::uint32_t id) const;
  void SortOutMovers();
  void DrawCasterBatches(const std::vector<Batch>& batches, const Mat4& lightViewProj);
  void Group(std::vector<Item>& items, std::vector<Batch>& batches);
  void BindInstances(int first);
  enum class Kind { Opaque, Transparent, Tinted, Sky };
  void Draw(Kind kind, const LitFrame& frame, TextureLibrary& textures);
  static void Release(GpuModel& model);

  // By whether the model is rigid (index 1) or skinned.
  std::array<LitPrograms, 2> lit_, skyLit_;
  std::array<GlProgram, 2> depth_;
  std::array<GLint, 2> depthViewProj_{-1, -1};
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint paletteBuffer_ = 0, paletteTexture_ = 0;
  size_t paletteCapacity_ = 0;

  std::map<const ModelAsset*, GpuModel> models_;
  std::vector<GpuModel*> byId_;
  std::vector<Mat4> palette_;
  std::vector<Instance> instances_, upload_;
  std::vector<Item> items_;
  std::vector<const Model*> ownEmission_;  // this frame's models with a glow of their own, by key number - 1
  std::array<std::vector<Item>, GlShadowMap::kCascades> casterItems_;
  std::vector<Batch> batches_;
  std::vector<TintedModel> tintedModels_;
  std::vector<Batch> tinted_;  // one per part of each see-through model, farthest model first
  std::array<std::vector<Batch>, GlShadowMap::kCascades> casterBatches_;
  std::vector<Mover> farMovers_, nearMovers_;
  std::vector<Item> stillItems_;
  std::vector<Batch> stillBatches_;
  std::vector<Still> still_, stillDrawn_, stillSorted_;  // this frame's, those in the still picture, a scratch copy
  std::vector<const Model*> movers_;                     // sorted
  bool stillChanged_ = false;
};

}  // namespace engine::gl
