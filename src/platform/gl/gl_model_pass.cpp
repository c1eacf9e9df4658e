// Uploading model assets, filling the frame's palette, batching and drawing models.
#include "platform/gl/gl_model_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/engine.h"
#include "platform/gl/gl_culling.h"
#include "platform/shown_pose.h"

namespace engine::gl {
namespace {

using namespace shaders;

struct ModelVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Vec4 color;
  std::uint16_t joints[4];
  Vec4 weights;
};

// Batches are sorted by this key: blending first, then the model and its part, then the lit work.
namespace key {
constexpr std::uint64_t kTransparent = 1ull << 63, kSky = 1ull << 62;
constexpr std::uint64_t kLights = 1ull << 1, kShadowed = 1ull << 0;
constexpr std::uint64_t kNearShadow = 1ull << 2;  // with kShadowed: may reach into the near cascade
// The parts of a model that glow with a colour of their own draw in batches of their own: bits 3..15 hold its number
// in the frame's list of such models (1 up; 0 for none).
constexpr int kOwnShift = 3;
constexpr std::uint64_t kOwnLimit = 0x1fff;
std::uint64_t Make(bool transparent, std::uint32_t model, int part, std::uint64_t flags) {
  return (transparent ? kTransparent : 0) | (static_cast<std::uint64_t>(model) << 32) |
         (static_cast<std::uint64_t>(part + 1) << 16) | flags;
}
}  // namespace key

// Normals for a primitive that brings none: each vertex gets the mean of its faces'.
std::vector<Vec3> FaceNormals(const ModelPrimitive& p) {
  std::vector<Vec3> normals(p.positions.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
    const Vec3& a = p.positions[p.indices[i]];
    const Vec3& b = p.positions[p.indices[i + 1]];
    const Vec3& c = p.positions[p.indices[i + 2]];
    Vec3 n = glm::cross(b - a, c - a);  // clockwise fronts in our left-handed world
    for (size_t k = 0; k < 3; ++k) normals[p.indices[i + k]] += n;
  }
  for (Vec3& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0);
  return normals;
}

}  // namespace

GlModelPass::~GlModelPass() {
  for (auto& [asset, model] : models_) Release(model);
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (paletteBuffer_) glDeleteBuffers(1, &paletteBuffer_);
  if (paletteTexture_) glDeleteTextures(1, &paletteTexture_);
}

void GlModelPass::Release(GpuModel& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m.vao = m.vbo = m.ibo = 0;
}

bool GlModelPass::Init(std::string& error) {
  // Models are rarer than shapes: their variants are compiled when first drawn.
  for (int rigid = 0; rigid < 2; ++rigid) {
    std::string defines = rigid ? "#define MODEL\n#define RIGID\n" : "#define MODEL\n";
    if (!lit_[rigid].Init(defines, false, error) || !skyLit_[rigid].Init(defines + "#define SKY\n", false, error))
      return false;
    GlProgram& depth = depth_[rigid];
    if (!depth.Build(std::string("#version 330 core\n") + (rigid ? "#define RIGID\n" : "") + kModelDepthVertex,
                     kDepthFragment, error))
      return false;
    depthViewProj_[rigid] = depth.Location("uLightViewProj");
    depth.Use();
    glUniform1i(depth.Location("uPalette"), 2);
  }
  glUseProgram(0);
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &paletteBuffer_);
  glGenTextures(1, &paletteTexture_);
  return true;
}

GlModelPass::GpuModel& GlModelPass::Upload(const std::shared_ptr<const ModelAsset>& asset) {
  GpuModel& g = models_[asset.get()];
  if (g.asset) return g;
  g.asset = asset;
  g.id = static_cast<std::uint32_t>(byId_.size());
  byId_.push_back(&g);
  const ModelAsset& a = *asset;

  // Palette slots: each rigid mesh node its own, each skin its joints once.
  std::vector<int> skinBase(a.skins.size(), -1);
  std::vector<ModelVertex> vertices;
  // Triangles by material (-1, the default white, is the last list).
  std::vector<std::vector<std::uint32_t>> byMaterial(a.materials.size() + 1);
  for (size_t n = 0; n < a.nodes.size(); ++n) {
    const ModelNode& node = a.nodes[n];
    if (node.mesh < 0) continue;
    bool skinned = node.skin >= 0;
    if (skinned) g.rigid = false;
    int base = 0;
    if (skinned) {
      int& b = skinBase[static_cast<size_t>(node.skin)];
      if (b < 0) {
        b = static_cast<int>(g.slots.size());
        const ModelSkin& skin = a.skins[static_cast<size_t>(node.skin)];
        for (size_t j = 0; j < skin.joints.size(); ++j) g.slots.push_back({skin.joints[j], node.skin, static_cast<int>(j)});
      }
      base = b;
    } else {
      base = static_cast<int>(g.slots.size());
      g.slots.push_back({static_cast<int>(n), -1, -1});
    }
    g.slotBoxes.resize(g.slots.size());
    for (const ModelPrimitive& p : a.meshes[static_cast<size_t>(node.mesh)].primitives) {
      auto first = static_cast<std::uint32_t>(vertices.size());
      std::vector<Vec3> generated = p.normals.empty() ? FaceNormals(p) : std::vector<Vec3>();
      const std::vector<Vec3>& normals = p.normals.empty() ? generated : p.normals;
      bool weighted = skinned && p.skinned();
      for (size_t v = 0; v < p.positions.size(); ++v) {
        ModelVertex mv{};
        mv.position = p.positions[v];
        mv.normal = normals[v];
        mv.uv = p.uv.empty() ? Vec2(0.0f) : p.uv[v];
        mv.color = p.colors.empty() ? Vec4(1.0f) : p.colors[v];
        for (int k = 0; k < 4; ++k)
          mv.joints[k] = static_cast<std::uint16_t>(base + (weighted ? p.joints[v][k] : 0));
        mv.weights = weighted ? p.weights[v] : Vec4(1, 0, 0, 0);
        vertices.push_back(mv);
        // A vertex is a weighted mean of where each of its entries puts it, so it lies within the boxes
        // of every entry it names.
        for (int k = 0; k < 4; ++k) {
          if (k > 0 && !(mv.weights[k] > 0.0f)) continue;
          SlotBox& box = g.slotBoxes[mv.joints[k]];
          box.lo = glm::min(box.lo, mv.position);
          box.hi = glm::max(box.hi, mv.position);
        }
      }
      auto& list = byMaterial[p.material < 0 ? a.materials.size() : static_cast<size_t>(p.material)];
      for (std::uint32_t i : p.indices) list.push_back(first + i);
    }
  }
  for (SlotBox& box : g.slotBoxes) {
    if (box.lo.x > box.hi.x) continue;  // an entry no vertex follows
    box.centre = (box.lo + box.hi) * 0.5f;
    box.half = (box.hi - box.lo) * 0.5f;
  }

  // Parts: opaque materials first, so the shadow pass draws them as one range.
  g.textures.resize(a.images.size());
  std::vector<std::uint32_t> indices;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t m = 0; m < byMaterial.size(); ++m) {
      if (byMaterial[m].empty()) continue;
      ModelMaterial material = m < a.materials.size() ? a.materials[m] : ModelMaterial{};
      if (material.transparent != (pass == 1)) continue;
      Part part;
      part.first = static_cast<GLsizei>(indices.size());
      part.count = static_cast<GLsizei>(byMaterial[m].size());
      part.transparent = material.transparent;
      part.doubleSided = material.doubleSided;
      part.tint = material.baseColor;
      part.emissive = material.emissive;
      part.material = m < a.materials.size() ? static_cast<int>(m) : -1;
      part.smoothness = 1.0f - material.roughness;
      part.metallic = material.metallic;
      auto picture = [&](int image) -> GlTexture* {
        if (image < 0) return nullptr;
        auto& texture = g.textures[static_cast<size_t>(image)];
        const ModelImage& source = a.images[static_cast<size_t>(image)];
        if (!texture) texture = GlTexture::CreateImage(source.width, source.height, source.rgba.data());
        return texture.get();
      };
      part.texture = picture(material.baseColorTexture);
      part.glowTexture = material.emissive != Vec3(0.0f) ? picture(material.emissiveTexture) : nullptr;
      part.surfaceTexture = picture(material.metallicRoughnessTexture);
      // A surface picture may make parts of a rough material smooth.
      part.shiny = part.smoothness >= 0.5f || part.surfaceTexture;
      indices.insert(indices.end(), byMaterial[m].begin(), byMaterial[m].end());
      g.parts.push_back(part);
      if (!part.transparent) g.opaqueIndices = static_cast<GLsizei>(indices.size());
    }
  }

  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)), vertices.data(),
               GL_STATIC_DRAW);
  auto attribute = [](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<const void*>(offset));
  };
  attribute(kPosition, 3, offsetof(ModelVertex, position));
  attribute(kNormal, 3, offsetof(ModelVertex, normal));
  attribute(kUV, 2, offsetof(ModelVertex, uv));
  attribute(kColor, 4, offsetof(ModelVertex, color));
  attribute(kWeights, 4, offsetof(ModelVertex, weights));
  glEnableVertexAttribArray(kJoints);
  glVertexAttribIPointer(kJoints, 4, GL_UNSIGNED_SHORT, sizeof(ModelVertex),
                         reinterpret_cast<const void*>(offsetof(ModelVertex, joints)));
  for (GLuint a2 : {kPaletteBase, static_cast<unsigned>(kLightMask)}) {
    glEnableVertexAttribArray(a2);
    glVertexAttribDivisor(a2, 1);
  }
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return g;
}

void GlModelPass::Collect(const Mat4& viewProj, const Vec3& eye, float hidden, int cullingMask,
                          const GlShadowMap* shadows, std::span<const Vec4> lights, float lowestReceiver) {
  palette_.clear();
  instances_.clear();
  items_.clear();
  tintedModels_.clear();
  ownEmission_.clear();
  for (auto& list : casterItems_) list.clear();
  stillItems_.clear();
  farMovers_.clear();
  nearMovers_.clear();
  still_.clear();
  // Each model is one caster at most: room for all of them once, so a window over busier ground does not
  // allocate mid-ride.
  if (size_t most = RenderScene::models().size(); still_.capacity() < most) {
    for (auto* list : {&still_, &stillDrawn_, &stillSorted_}) list->reserve(most * 2);
    stillItems_.reserve(most * 2);
    farMovers_.reserve(most * 2);
    nearMovers_.reserve(most * 2);
    for (auto& list : casterItems_) list.reserve(most * 2);
  }
  Frustum frustum(viewProj);
  for (const Model* m : RenderScene::models()) {
    const GameObject& object = m->gameObject();
    if (!m->asset() || object.isDestroyPending() || ((cullingMask >> object.layer()) & 1) == 0) continue;
    auto it = models_.find(m->asset());
    GpuModel& g = it != models_.end() ? it->second : Upload(m->sharedAsset());
    if (g.parts.empty()) continue;
    // Drawn where the body it rides on is shown (shown_pose.h); its parts ride with it.
    Mat4 follow = ShownPose::Offset(m->transform());
    Mat4 root = m->transform().localToWorldMatrix();
    // The sky goes along with the camera over the ground.
    if (m->sky) follow = glm::translate(Mat4(1.0f), Vec3(eye.x - root[3].x, 0.0f, eye.z - root[3].z));
    // The palette first: the model is bounded where its nodes are now, which may be far from where its
    // object is (a thrown rider's limbs fly on without him).
    const size_t first = palette_.size();
    for (const Slot& slot : g.slots) {
      Transform* t = m->node(slot.node);
      Mat4 world = follow * (t ? t->localToWorldMatrix() : root);
      if (slot.skin >= 0) world *= g.asset->skins[static_cast<size_t>(slot.skin)].inverseBind[static_cast<size_t>(slot.joint)];
      palette_.push_back(world);
    }
    Vec3 lowest;
    auto [centre, radius] = Bounds(g, first, lowest);
    float reach = m->drawDistance > 0.0f ? std::min(m->drawDistance, hidden) : hidden;
    bool beyond = !m->sky && glm::length(centre - eye) - radius > reach;
    bool visible = !beyond && (m->sky || frustum.Sees(centre, radius));
    bool tinted = !m->sky && m->tint.a < 1.0f;
    bool casts = !m->sky && !tinted && shadows && m->castShadows && g.opaqueIndices > 0 &&
                 shadows->MayCast(centre, radius);
    // A still caster past its draw distance stays in the still picture, or every step of the camera past a
    // cone would redraw it; its shadow lies as far off as itself, in the fog.
    bool still = casts && !IsMover(m);
    if (beyond && !still) casts = false;
    if (!visible && !casts) {
      palette_.resize(first);
      continue;
    }

    auto base = static_cast<float>(first);
    auto instance = static_cast<std::uint32_t>(instances_.size());
    std::uint32_t mask = LightMask(lights, centre, radius);
    instances_.push_back({base, mask});
    if (visible && m->sky) {
      for (size_t p = 0; p < g.parts.size(); ++p)
        items_.push_back({key::kSky | key::Make(false, g.id, static_cast<int>(p), 0), instance});
    } else if (visible) {
      std::uint64_t flags = (mask ? key::kLights : 0) | (shadows && shadows->MayCast(centre, radius) ? key::kShadowed : 0);
      if ((flags & key::kShadowed) && shadows->NearMayShade(centre, radius, eye)) flags |= key::kNearShadow;
      // Its box bounds it from below far closer than its sphere (a road piece's is metres wide).
      if (flags & key::kShadowed) lowestReceiver = std::min(lowestReceiver, lowest.y);
      if (tinted) {
        tintedModels_.push_back({glm::length(centre - eye), instance, &g, m->tint, flags});
        continue;
      }
      std::uint64_t own = 0;
      if (m->hasEmissionOverrides() && ownEmission_.size() < key::kOwnLimit) {
        ownEmission_.push_back(m);
        own = static_cast<std::uint64_t>(ownEmission_.size()) << key::kOwnShift;
      }
      for (size_t p = 0; p < g.parts.size(); ++p) {
        std::uint64_t partFlags = flags | (own && m->EmissionOverride(g.parts[p].material) ? own : 0);
        items_.push_back({key::Make(g.parts[p].transparent, g.id, static_cast<int>(p), partFlags), instance});
      }
    }
    if (casts) {
      Item caster{key::Make(false, g.id, -1, 0), instance};
      if (still) {
        stillItems_.push_back(caster);
        still_.push_back({m, PaletteHash(static_cast<size_t>(base), g.slots.size(), g.id)});
      } else {
        farMovers_.push_back({caster, centre, radius});
      }
      if (!beyond && shadows->MayCast(centre, radius, 0)) {
        if (still) casterItems_[0].push_back(caster);
        else nearMovers_.push_back({caster, centre, radius});
      }
    }
  }
  // A moving caster (the bike, its rider) is drawn into a cascade only where its shadow can be read from
  // it: close to the camera only the near one is read, beyond the near reach only the far one. The calling
  // thread would shade every triangle of it in each cascade.
  for (const Mover& m : farMovers_)
    if (!shadows->FarUnread(m.centre, m.radius, eye, lowestReceiver)) casterItems_[1].push_back(m.item);
  for (const Mover& m : nearMovers_)
    if (!shadows->NearUnread(m.centre, m.radius, eye, lowestReceiver)) casterItems_[0].push_back(m.item);
  stillChanged_ = still_ != stillDrawn_;
  if (stillChanged_) SortOutMovers();

  upload_.clear();
  Group(items_, batches_);
  for (int c = 0; c < GlShadowMap::kCascades; ++c) Group(casterItems_[static_cast<size_t>(c)], casterBatches_[static_cast<size_t>(c)]);
  Group(stillItems_, stillBatches_);
  // See-through models blend over what is behind them, so the far ones go first.
  std::sort(tintedModels_.begin(), tintedModels_.end(),
            [](const TintedModel& a, const TintedModel& b) { return a.distance > b.distance; });
  tinted_.clear();
  for (const TintedModel& t : tintedModels_) {
    const int first = static_cast<int>(upload_.size());
    upload_.push_back(instances_[t.instance]);
    for (size_t p = 0; p < t.model->parts.size(); ++p)
      tinted_.push_back({key::Make(true, t.model->id, static_cast<int>(p), t.flags), t.model, static_cast<int>(p), first, 1, t.tint});
  }
  Stats().instances += static_cast<int>(items_.size());
  Stats().batches += static_cast<int>(batches_.size());

  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t bytes = upload_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceCapacity_, 16)), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

  glBindBuffer(GL_TEXTURE_BUFFER, paletteBuffer_);
  bytes = palette_.size() * sizeof(Mat4);
  if (bytes > paletteCapacity_) paletteCapacity_ = std::max(bytes, paletteCapacity_ * 2);
  glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(paletteCapacity_, sizeof(Mat4))), nullptr,
               GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), palette_.data());
  glBindTexture(GL_TEXTURE_BUFFER, paletteTexture_);
  glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, paletteBuffer_);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void GlModelPass::Group(std::vector<Item>& items, std::vector<Batch>& batches) {
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.key < b.key || (a.key == b.key && a.instance < b.instance); });
  batches.clear();
  for (const Item& item : items) {
    if (batches.empty() || batches.back().key != item.key) {
      auto id = static_cast<std::uint32_t>((item.key >> 32) & 0x3fffffffu);
      int part = static_cast<int>((item.key >> 16) & 0xffffu) - 1;
      batches.push_back({item.key, byId_[id], part, static_cast<int>(upload_.size()), 0});
    }
    ++batches.back().count;
    upload_.push_back(instances_[item.instance]);
  }
}

void GlModelPass::BindInstances(int first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t base = static_cast<size_t>(first) * sizeof(Instance);
  glVertexAttribPointer(kPaletteBase, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<const void*>(base + offsetof(Instance, paletteBase)));
  glVertexAttribIPointer(kLightMask, 1, GL_UNSIGNED_INT, sizeof(Instance),
                         reinterpret_cast<const void*>(base + offsetof(Instance, lightMask)));
}

GlModelPass::Sphere GlModelPass::Bounds(const GpuModel& g, size_t first, Vec3& lowest) const {
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (size_t i = 0; i < g.slotBoxes.size(); ++i) {
    const SlotBox& box = g.slotBoxes[i];
    if (box.lo.x > box.hi.x) continue;
    const Mat4& m = palette_[first + i];
    Vec3 centre = Vec3(m * Vec4(box.centre, 1.0f));
    Vec3 half = glm::abs(Vec3(m[0])) * box.half.x + glm::abs(Vec3(m[1])) * box.half.y + glm::abs(Vec3(m[2])) * box.half.z;
    lo = glm::min(lo, centre - half);
    hi = glm::max(hi, centre + half);
  }
  if (lo.x > hi.x) {  // nothing to draw: a point where the object is
    lowest = first < palette_.size() ? Vec3(palette_[first][3]) : Vec3(0.0f);
    return {lowest, 0.0f};
  }
  lowest = lo;
  return {(lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f};
}

std::uint64_t GlModelPass::PaletteHash(size_t first, size_t count, std::uint32_t id) const {
  // FNV-1a over the matrices' bits: equal only when every node stands exactly where it stood.
  std::uint64_t h = 1469598103934665603ull ^ id;
  const auto* words = reinterpret_cast<const std::uint32_t*>(palette_.data() + first);
  for (size_t i = 0; i < count * 16; ++i) h = (h ^ words[i]) * 1099511628211ull;
  return h;
}

void GlModelPass::SortOutMovers() {
  // A model in the still picture whose nodes stand elsewhere now moves: from here on it is drawn each frame.
  stillSorted_ = stillDrawn_;
  auto byModel = [](const Still& a, const Still& b) { return a.model < b.model; };
  std::sort(stillSorted_.begin(), stillSorted_.end(), byModel);
  constexpr size_t kMostMovers = 4096;  // models come and go with scenes; relearning a few costs a redraw each
  if (movers_.size() > kMostMovers) movers_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < still_.size(); ++i) {
    auto at = std::lower_bound(stillSorted_.begin(), stillSorted_.end(), still_[i], byModel);
    if (at != stillSorted_.end() && at->model == still_[i].model && at->hash != still_[i].hash) {
      movers_.insert(std::upper_bound(movers_.begin(), movers_.end(), still_[i].model), still_[i].model);
      casterItems_[1].push_back(stillItems_[i]);
      continue;
    }
    still_[kept] = still_[i];
    stillItems_[kept++] = stillItems_[i];
  }
  still_.resize(kept);
  stillItems_.resize(kept);
}

void GlModelPass::DrawCasterBatches(const std::vector<Batch>& batches, const Mat4& lightViewProj) {
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_BUFFER, paletteTexture_);
  glActiveTexture(GL_TEXTURE0);
  for (int rigid = 0; rigid < 2; ++rigid) {
    depth_[rigid].Use();
    glUniformMatrix4fv(depthViewProj_[rigid], 1, GL_FALSE, &lightViewProj[0][0]);
  }
  int current = 1;  // the rigid program, used last above
  for (const Batch& b : batches) {
    if (int rigid = b.model->rigid ? 1 : 0; rigid != current) {
      current = rigid;
      depth_[rigid].Use();
    }
    glBindVertexArray(b.model->vao);
    BindInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, b.model->opaqueIndices, GL_UNSIGNED_INT, nullptr, b.count);
    CountDraw(b.model->opaqueIndices / 3 * b.count);
  }
  glBindVertexArray(0);
}

void GlModelPass::DrawStillCasters(const GlShadowMap& map) {
  DrawCasterBatches(stillBatches_, map.lightViewProj(GlShadowMap::kCascades - 1));
  stillDrawn_ = still_;
  stillChanged_ = false;
}

void GlModelPass::DrawShadowCasters(const GlShadowMap& map) {
  for (int cascade = 0; cascade < GlShadowMap::kCascades; ++cascade) {
    map.SetCascade(cascade);
    DrawCasterBatches(casterBatches_[static_cast<size_t>(cascade)], map.lightViewProj(cascade));
  }
}

void GlModelPass::Draw(Kind kind, const LitFrame& frame, TextureLibrary& textures) {
  auto kindOf = [kind](const Batch& b) {
    if (kind == Kind::Tinted) return Kind::Tinted;
    return (b.key & key::kSky) ? Kind::Sky : (b.key & key::kTransparent) ? Kind::Transparent : Kind::Opaque;
  };
  const std::vector<Batch>& batches = kind == Kind::Tinted ? tinted_ : batches_;
  if (std::none_of(batches.begin(), batches.end(), [&](const Batch& b) { return kindOf(b) == kind; })) return;
  std::array<LitPrograms, 2>& sets = kind == Kind::Sky ? skyLit_ : lit_;
  for (LitPrograms& set : sets) set.Begin(frame);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_BUFFER, paletteTexture_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  if (kind == Kind::Transparent || kind == Kind::Tinted) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else if (kind == Kind::Sky) {
    glDepthMask(GL_FALSE);  // behind everything: it only fills what nothing else covered
    glDepthFunc(GL_LEQUAL);
  }
  // A software rasteriser's workers start on queued draws only when they are flushed, while the calling
  // thread shades and bins every vertex itself: flushed once half the opaque triangles are sent, and again
  // after the last (the models are most of a frame's vertices), the workers fill those pixels while the rest
  // of the frame is binned.
  long flushAt = 0, sent = 0;
  if (kind == Kind::Opaque) {
    for (const Batch& b : batches)
      if (kindOf(b) == kind) flushAt += static_cast<long>(b.model->parts[static_cast<size_t>(b.part)].count) / 3 * b.count;
    flushAt /= 2;
  }
  bool culling = true;
  for (const Batch& b : batches) {
    if (kindOf(b) != kind) continue;
    const Part& part = b.model->parts[static_cast<size_t>(b.part)];
    LitPrograms& programs = sets[b.model->rigid ? 1 : 0];
    unsigned maps = (part.glowTexture ? lit::kGlowMap : 0u) | (part.surfaceTexture ? lit::kSurfaceMap : 0u);
    // Glowing sky shows its glow picture alone: its colour picture would be read for nothing.
    bool textured = part.texture && !(kind == Kind::Sky && part.glowTexture);
    if (!programs.Use(textured, (b.key & key::kLights) != 0, part.shiny && kind != Kind::Sky,
                      ShadowingOf((b.key & key::kShadowed) != 0, (b.key & key::kNearShadow) != 0), maps))
      continue;
    if (maps) {
      glActiveTexture(GL_TEXTURE0 + LitPrograms::kGlowMapUnit);
      glBindTexture(GL_TEXTURE_2D, part.glowTexture ? part.glowTexture->texture() : 0);
      glActiveTexture(GL_TEXTURE0 + LitPrograms::kSurfaceMapUnit);
      glBindTexture(GL_TEXTURE_2D, part.surfaceTexture ? part.surfaceTexture->texture() : 0);
      glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, part.texture ? part.texture->texture() : textures.White().texture());
    const Vec3* glow = nullptr;
    if (auto own = static_cast<size_t>((b.key >> key::kOwnShift) & key::kOwnLimit); own > 0)
      glow = ownEmission_[own - 1]->EmissionOverride(part.material);
    programs.SetModelMaterial(part.tint * b.tint, glow ? *glow : part.emissive, part.metallic, part.smoothness);
    if (part.doubleSided == culling) {
      culling = !part.doubleSided;
      culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(b.model->vao);
    BindInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, part.count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(part.first) * sizeof(std::uint32_t)),
                            b.count);
    const int triangles = part.count / 3 * b.count;
    CountDraw(triangles);
    if (sent < flushAt && (sent += triangles) >= flushAt) glFlush();
  }
  if (kind == Kind::Opaque) glFlush();
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GlModelPass::DrawOpaque(const LitFrame& frame, TextureLibrary& textures) { Draw(Kind::Opaque, frame, textures); }
void GlModelPass::DrawTransparent(const LitFrame& frame, TextureLibrary& textures) {
  Draw(Kind::Transparent, frame, textures);
  Draw(Kind::Tinted, frame, textures);
}
bool GlModelPass::DrawSky(const LitFrame& frame, TextureLibrary& textures) {
  if (std::none_of(batches_.begin(), batches_.end(), [](const Batch& b) { return (b.key & key::kSky) != 0; }))
    return false;
  Draw(Kind::Sky, frame, textures);
  return true;
}

}  // namespace engine::gl
