// Gathering, batching and drawing MeshRenderers.
#include "platform/gl/gl_mesh_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/engine.h"
#include "platform/gl/gl_culling.h"
#include "platform/shown_pose.h"

namespace engine::gl {
namespace {

using namespace shaders;

// The order is that of the nine Vec4 at the front of Instance: model, normal, tint, emissive.
// BindInstances and SetInstanceConstants pair entry i with the i-th Vec4, so a change to either
// order must be made in both. The light mask and uv origin are not Vec4 and are set apart.
constexpr GLuint kInstanceAttributes[] = {kModel0,      kModel0 + 1,  kModel0 + 2, kModel0 + 3, kNormal0,
                                          kNormal0 + 1, kNormal0 + 2, kTint,       kEmissive};
// Flat shapes longer than this are drawn as tiles, so that what the camera cannot see is left out. Every tile
// costs its vertices and set-up, so they are large; a tile that a point light reaches is halved, and its
// halves that the light reaches halved again, down to the second size, so the light's cost stays on the
// ground it lights. Tiles that the near shadow cascade may reach are halved the same way down to the third
// size, so the near cascade's four taps stay on the ground around the camera and the rest reads the far
// cascade once.
constexpr float kTileMetres = 150.0f;
constexpr float kLitTileMetres = 6.0f;
constexpr float kNearShadowTileMetres = 10.0f;
// Caps the first cut only: a piece longer than 32 * 150 = 4800 m gets tiles longer than
// kTileMetres, which AddFlat may still halve.
constexpr int kMostTilesPerSide = 32;
constexpr float kTileOverlap = 0.005f;  // metres each side, so neighbouring tiles never leave a crack

// Cuts a flat piece (lengths in metres along its x and z) into tilesX by tilesZ tiles, each a little larger
// than its share so that neighbours overlap, and hands each on with its model, uv origin and lengths.
template <typename Each>
void ForEachTile(const Mat4& model, const Vec3& uvOrigin, float lengthX, float lengthZ, int tilesX, int tilesZ,
                 Each&& each) {
  // Unit shapes span -0.5 to 0.5, so the overlap is turned from metres into a share of the length;
  // both lengths must be above zero.
  float overlapX = kTileOverlap / lengthX, overlapZ = kTileOverlap / lengthZ;
  for (int tx = 0; tx < tilesX; ++tx) {
    for (int tz = 0; tz < tilesZ; ++tz) {
      // Only inner edges are pushed out, so the piece keeps its outline. A 300 m piece in two
      // tiles gives the first one x from -0.5 to 0.005 / 300, which is 150.005 m.
      float x0 = -0.5f + static_cast<float>(tx) / tilesX - (tx > 0 ? overlapX : 0.0f);
      float x1 = -0.5f + static_cast<float>(tx + 1) / tilesX + (tx + 1 < tilesX ? overlapX : 0.0f);
      float z0 = -0.5f + static_cast<float>(tz) / tilesZ - (tz > 0 ? overlapZ : 0.0f);
      float z1 = -0.5f + static_cast<float>(tz + 1) / tilesZ + (tz + 1 < tilesZ ? overlapZ : 0.0f);
      Mat4 tile = model * glm::scale(glm::translate(Mat4(1.0f), Vec3((x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f)),
                                     Vec3(x1 - x0, 1.0f, z1 - z0));
      // Measured in metres from the piece's low corner and added to the origin handed in, so a
      // tile cut from a tile still knows its place in the whole piece.
      Vec3 origin = uvOrigin + Vec3((x0 + 0.5f) * lengthX, 0.0f, (z0 + 0.5f) * lengthZ);
      each(tile, origin, (x1 - x0) * lengthX, (z1 - z0) * lengthZ);
    }
  }
}

// Draws are sorted and batched by this key. Besides what must differ between draws (blending, mesh,
// texture), it splits off the instances that point lights reach, that are shiny, and that may lie in the
// sun's shadow, so the lit shader can leave that work out for the others.
namespace shape_key {
// These bits lie above the shape (16 to 19) and the texture (0 to 15). The work flags outrank
// kTransparent, so after sorting, opaque and see-through batches can alternate; DrawBatches picks
// out the ones it wants.
constexpr std::uint32_t kTransparent = 1u << 20, kLights = 1u << 21, kShiny = 1u << 22, kShadowed = 1u << 23;
constexpr std::uint32_t kNearShadow = 1u << 24;  // with kShadowed: may reach into the near cascade
}  // namespace shape_key

// Shape 2 with texture 5, opaque and without flags, gives 0x20005. Collect takes the shape and
// texture back out with the same shifts and masks, so the layout must change in both places, and a
// shape must fit in four bits.
std::uint32_t Key(bool transparent, UnitShape shape, int texture, std::uint32_t flags = 0) {
  return (transparent ? shape_key::kTransparent : 0u) | flags | (static_cast<std::uint32_t>(shape) << 16) |
         static_cast<std::uint32_t>(texture & 0xffff);
}

bool Shiny(const Material& m) { return m.smoothness >= 0.5f; }

// A sphere around a unit shape placed by model.
struct Bounds {
  Vec3 centre;
  float radius;
  Bounds(const Mat4& model, UnitShape shape) {
    // A wedge's middle lies half a unit up its own y axis, while the other shapes are centred on
    // their origin.
    Vec3 localCentre(0.0f, shape == UnitShape::Wedge ? 0.5f : 0.0f, 0.0f);
    centre = Vec3(model * Vec4(localCentre, 1.0f));
    // With axes at right angles this is half the box's diagonal. A level tile of 150 by 1 by 6 m
    // gets about 75 m, nearly all of it from its length, which is why flat pieces get closer tests
    // elsewhere.
    radius = 0.5f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) + glm::dot(Vec3(model[1]), Vec3(model[1])) +
                              glm::dot(Vec3(model[2]), Vec3(model[2])));
  }
};

// Which lights reach the box a unit shape fills, placed by model: each light's distance to the box on the
// box's own axes. Much tighter than a sphere for the long flat pieces of a track. Pieces are scaled and turned;
// a sheared one (a turned child of a stretched parent) is tested on its sphere.
std::uint32_t LightMask(std::span<const Vec4> lights, const Mat4& model, UnitShape shape) {
  if (lights.empty()) return 0;
  Vec3 axes[3] = {Vec3(model[0]), Vec3(model[1]), Vec3(model[2])};
  float lengths[3];
  for (int i = 0; i < 3; ++i) lengths[i] = glm::length(axes[i]);
  auto square = [](float x) { return x * x; };
  // A nearly zero volume counts as sheared too, which keeps the divisions by length below away
  // from zero. The other tests compare squared cosines, so axes pass as square while their cosine
  // stays within 0.001.
  bool sheared = lengths[0] * lengths[1] * lengths[2] < 1e-12f ||
                 square(glm::dot(axes[0], axes[1])) > 1e-6f * square(lengths[0] * lengths[1]) ||
                 square(glm::dot(axes[0], axes[2])) > 1e-6f * square(lengths[0] * lengths[2]) ||
                 square(glm::dot(axes[1], axes[2])) > 1e-6f * square(lengths[1] * lengths[2]);
  auto [centre, radius] = Bounds(model, shape);
  // The gl:: is needed: inside this unnamed namespace the plain name finds only the function being
  // defined, not the sphere version.
  if (sheared) return gl::LightMask(lights, centre, radius);
  Vec3 half(0.5f * lengths[0], shape == UnitShape::Plane ? 0.0f : 0.5f * lengths[1], 0.5f * lengths[2]);
  std::uint32_t mask = 0;
  for (size_t l = 0; l < lights.size(); ++l) {
    // The offset to the light is measured along each axis, and only what sticks out past the half
    // length counts, so a light inside the box is at distance 0. A light 5 m above the centre of a
    // box 1 m high is 4.5 m outside: a range of 5 reaches it, a range of 4 does not.
    Vec3 d = Vec3(lights[l]) - centre;
    float outside2 = 0.0f;
    for (int i = 0; i < 3; ++i)
      outside2 += square(std::max(std::fabs(glm::dot(d, axes[i])) / lengths[i] - half[i], 0.0f));
    // Bit l stands for the light at position l in the span, so the order must stay the same up to
    // the shader, and the mask has room for 32 lights.
    if (outside2 < square(lights[l].w)) mask |= 1u << l;
  }
  return mask;
}

}  // namespace

// Needs the GL context still current. Handles still at zero are skipped, so a pass whose Init
// failed or never ran can be destroyed as well.
GlMeshPass::~GlMeshPass() {
  for (auto& m : unitMeshes_) Release(m);
  for (auto& [id, entry] : customCache_) Release(entry.gpu);
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

// Resetting the handles to zero makes a second call do nothing.
void GlMeshPass::Release(GpuMesh& mesh) {
  if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
  if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
  if (mesh.ibo) glDeleteBuffers(1, &mesh.ibo);
  mesh = GpuMesh{};
}

// Must succeed, with a GL context current, before anything is collected or drawn. The programs
// come first, so a shader that fails to build returns before this function has made any buffer or
// mesh.
bool GlMeshPass::Init(std::string& error) {
  if (!lit_.Init("", true, error)) return false;
  if (!depth_.Build(kDepthVertex, kDepthFragment, error)) return false;
  depthViewProj_ = depth_.Location("uLightViewProj");
  glGenBuffers(1, &instanceBuffer_);
  for (int s = 0; s < static_cast<int>(UnitShape::Count); ++s) MakeUnitMesh(static_cast<UnitShape>(s));
  // The lists grow to the busiest view and keep their capacity; room for a level's worth from the start,
  // so riding into a busier stretch (more ground tiles split under lamps and the near shadows) does not
  // allocate mid-ride.
  constexpr size_t kItems = 8192, kInstances = 4096;
  items_.reserve(kItems);
  for (auto& list : casterItems_) list.reserve(kItems);
  instances_.reserve(kInstances);
  upload_.reserve(kInstances);
  return true;
}

// Fills one vertex array with the shape's fixed geometry. The per-instance attributes are only
// switched on here; their pointers stay unset until BindInstances aims them at a batch, which must
// happen before each draw.
void GlMeshPass::MakeUnitMesh(UnitShape shape) {
  ShapeMesh data = BuildUnitShape(shape);
  GpuMesh& m = unitMeshes_[static_cast<size_t>(shape)];
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(ShapeVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  auto attribute = [](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), reinterpret_cast<const void*>(offset));
  };
  attribute(kPosition, 3, offsetof(ShapeVertex, position));
  attribute(kNormal, 3, offsetof(ShapeVertex, normal));
  attribute(kUV, 2, offsetof(ShapeVertex, uv));
  attribute(kUVAxes, 2, offsetof(ShapeVertex, uvAxes));
  // A divisor of 1 moves these attributes on once per instance instead of once per vertex. kColor
  // is left off, so unit shapes read the constant that DrawBatches sets.
  for (GLuint a : kInstanceAttributes) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  for (GLuint a : {static_cast<GLuint>(kLightMask), static_cast<GLuint>(kUVOrigin)}) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenBuffers(1, &m.ibo);
  // The vertex array remembers this binding, so it has to be made while m.vao is bound; the draws
  // then need only the vertex array to find their indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  glBindVertexArray(0);
}

GlMeshPass::Instance GlMeshPass::MakeInstance(const Mat4& model, const Material& material) {
  Instance in{};
  for (int c = 0; c < 4; ++c) in.model[c] = model[c];
  // The inverse transpose keeps normals at right angles to surfaces under uneven scaling: a scale
  // of (2, 1, 1) yields (0.5, 1, 1). It needs a model that can be inverted.
  glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  in.normal[0] = Vec4(normal[0], mathf::Clamp01(material.smoothness));
  in.normal[1] = Vec4(normal[1], material.tiling.x);
  in.normal[2] = Vec4(normal[2], material.tiling.y);
  in.tint = material.color;
  in.emissive = Vec4(material.emissive, 0.0f);
  // A placeholder: AddPiece and Collect fill in the mask once they have tested the lights, and
  // AddPiece sets the uv origin.
  in.lightMask = 0;
  in.uvOrigin = Vec3(0.0f);
  return in;
}

// Tests sight and shadow separately, because a piece out of view can still throw a shadow into it.
// Both kinds of item point at one shared Instance. It relies on the eye, lights, frustum and
// shadow map that Collect stores first.
void GlMeshPass::AddPiece(const Mat4& model, UnitShape shape, const Vec3& uvOrigin, const Material& material,
                          int texture, bool mayCast) {
  const Frustum& frustum = *static_cast<const Frustum*>(frustum_);
  auto [centre, radius] = Bounds(model, shape);
  bool visible = frustum.Sees(centre, radius);
  // mayCast is false whenever Collect was given no shadow map, so this test also guards the use of
  // shadows_.
  bool casts = mayCast && shadows_->MayCast(centre, radius);
  if (!visible && !casts) return;
  // Items keep an index, not a pointer, because instances_ may move its storage as it grows.
  auto index = static_cast<std::uint32_t>(instances_.size());
  Instance& in = instances_.emplace_back(MakeInstance(model, material));
  in.lightMask = LightMask(lights_, model, shape);
  in.uvOrigin = uvOrigin;
  if (visible) {
    // The map is asked again without regard to mayCast, since a piece that throws no shadow, such
    // as a see-through one, may still lie in one.
    std::uint32_t flags = (in.lightMask ? shape_key::kLights : 0u) | (Shiny(material) ? shape_key::kShiny : 0u) |
                          (shadows_ && shadows_->MayCast(centre, radius) ? shape_key::kShadowed : 0u);
    if ((flags & shape_key::kShadowed) && shadows_->NearMayShade(centre, radius, eye_)) flags |= shape_key::kNearShadow;
    if (flags & shape_key::kShadowed) {
      // The ground's long flat pieces have spheres reaching far below them: they are measured on their box.
      bool flat = shape == UnitShape::Box || shape == UnitShape::Plane;
      // Half the box's height along world y, whichever way it is turned. A level tile of 150 by 1
      // by 6 m reaches 0.5 m below its centre, where its sphere would say about 75 m.
      float below = flat ? 0.5f * (std::fabs(model[0].y) + std::fabs(model[1].y) + std::fabs(model[2].y)) : radius;
      lowestReceiver_ = std::min(lowestReceiver_, centre.y - below);
    }
    // Nearest first within a batch, so the depth test spares the shading of what they hide; see-through
    // pieces keep the scene's order.
    float nearness = material.transparent ? 0.0f : std::max(glm::length(centre - eye_) - radius, 0.0f);
    items_.push_back({Key(material.transparent, shape, texture, flags), index, nearness});
  }
  if (casts) {
    // Caster keys leave out texture, flags and blending, which the depth pass does not use, so
    // more pieces share a batch. List 1, the far cascade, takes every caster; list 0 takes only
    // those that also pass the near cascade's test.
    casterItems_[1].push_back({Key(false, shape, 0), index});
    if (shadows_->MayCast(centre, radius, 0)) casterItems_[0].push_back({Key(false, shape, 0), index});
  }
}

// Halves a tile and calls itself on the halves until no side is longer than the limit that
// applies. Each half is tested afresh, so cutting stops early where no light or near shadow
// reaches. A 150 m side under a lamp goes through about 75, 37.5, 18.8 and 9.4 to 4.7 m.
void GlMeshPass::AddFlat(const Mat4& model, UnitShape shape, const Vec3& uvOrigin, float lengthX, float lengthZ,
                         const Material& material, int texture, bool mayCast) {
  float finest = std::numeric_limits<float>::max();
  if ((lengthX > kLitTileMetres || lengthZ > kLitTileMetres) && LightMask(lights_, model, shape) != 0)
    finest = kLitTileMetres;
  // Skipped once a light has set the finer limit of 6 m, which already satisfies this one.
  if (finest > kNearShadowTileMetres && (lengthX > kNearShadowTileMetres || lengthZ > kNearShadowTileMetres) &&
      shadows_) {
    Bounds b(model, shape);
    if (shadows_->NearMayShade(b.centre, b.radius, eye_)) finest = kNearShadowTileMetres;
  }
  // Only sides over the limit are cut, so a lit strip of 150 by 4 m is halved along x alone. The
  // overlap adds just millimetres to each half, so the lengths keep shrinking and the recursion
  // ends.
  bool halveX = lengthX > finest, halveZ = lengthZ > finest;
  if (halveX || halveZ) {
    ForEachTile(model, uvOrigin, lengthX, lengthZ, halveX ? 2 : 1, halveZ ? 2 : 1,
                [&](const Mat4& tile, const Vec3& origin, float tileX, float tileZ) {
                  AddFlat(tile, shape, origin, tileX, tileZ, material, texture, mayCast);
                });
    return;
  }
  AddPiece(model, shape, uvOrigin, material, texture, mayCast);
}

void GlMeshPass::Upload(CustomMesh& entry, const Mesh& mesh) {
  // The version is noted even for a mesh that turns out invalid, so Collect does not try it again
  // until its version changes. The log line appears at most once until a valid upload clears the
  // flag.
  entry.version = mesh.version();
  entry.valid = mesh.IsValid() && !mesh.triangles().empty();
  if (!entry.valid) {
    if (!entry.reported && !mesh.triangles().empty())
      Log("renderer: a run-time mesh's arrays do not fit together (one entry per vertex, triangles in threes "
          "naming vertices); not drawn");
    entry.reported = true;
    return;
  }
  entry.reported = false;
  const auto& v = mesh.vertices();
  vertexScratch_.clear();
  Vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < v.size(); ++i) {
    Vec3 n = mesh.normals().empty() ? Vec3(0, 1, 0) : mesh.normals()[i];
    Vec2 uv = mesh.uv().empty() ? Vec2(0.0f) : mesh.uv()[i];
    Vec4 c = mesh.colors().empty() ? Vec4(1.0f) : mesh.colors()[i];
    // Twelve floats a vertex: position 3, normal 3, uv 2, colour 4. The stride and the offsets 0,
    // 3, 6 and 8 below depend on this order.
    vertexScratch_.insert(vertexScratch_.end(),
                          {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    lo = glm::min(lo, v[i]);
    hi = glm::max(hi, v[i]);
  }
  // The sphere is drawn around the vertices' box, in the mesh's own space: a box of 2 by 2 by 1
  // has a diagonal of 3 and so a radius of 1.5. Collect moves and scales it for each renderer.
  entry.boundsCentre = (lo + hi) * 0.5f;
  entry.boundsRadius = glm::length(hi - lo) * 0.5f;
  indexScratch_.assign(mesh.triangles().begin(), mesh.triangles().end());

  GpuMesh& g = entry.gpu;
  // Made once per mesh. The attribute pointers refer to the buffer, not its contents, so later
  // uploads can replace the data and keep the layout. Per-instance attributes stay off here, which
  // makes the draws read the values from SetInstanceConstants.
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizei stride = 12 * sizeof(float);
    auto attribute = [&](GLuint index, GLint size, size_t floats) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(floats * sizeof(float)));
    };
    attribute(kPosition, 3, 0);
    attribute(kNormal, 3, 3);
    attribute(kUV, 2, 6);
    attribute(kColor, 4, 8);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  }
  // On a later upload this also brings back the mesh's index buffer, which the second glBufferData
  // below writes to.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(float)), vertexScratch_.data(),
               GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint32_t)),
               indexScratch_.data(), GL_DYNAMIC_DRAW);
  g.indexCount = static_cast<GLsizei>(indexScratch_.size());
  glBindVertexArray(0);
}

// Gathers pieces into items, sorts them by key, copies their instances into one run per batch and
// uploads the lot. The draw calls that follow use these lists and this one buffer, so each view
// must be drawn before the next is collected.
void GlMeshPass::Collect(const Mat4& viewProj, const Vec3& eye, int cullingMask, const GlShadowMap* shadows,
                         std::span<const Vec4> lights, TextureLibrary& textures) {
  eye_ = eye;
  instances_.clear();
  items_.clear();
  for (auto& list : casterItems_) list.clear();
  customs_.clear();
  lowestReceiver_ = std::numeric_limits<float>::infinity();
  Frustum frustum(viewProj);
  // Points at a local, so AddPiece may use it only while this call runs.
  frustum_ = &frustum;
  shadows_ = shadows;
  lights_ = lights;
  std::array<ShapePiece, 3> pieces;
  for (const MeshRenderer* r : RenderScene::renderers()) {
    const GameObject& object = r->gameObject();
    if (object.isDestroyPending() || ((cullingMask >> object.layer()) & 1) == 0) continue;
    const Material& material = r->material;
    Mat4 world = ShownPose::Matrix(r->transform());
    bool mayCast = shadows && r->castShadows && !material.transparent;

    if (const MeshFilter* filter = object.GetComponent<MeshFilter>(); filter && filter->mesh) {
      // A new entry starts with version ~0 and so is uploaded on first sight. Entries of a
      // std::map stay put as others are added, which lets customs_ keep pointers to them.
      CustomMesh& entry = customCache_[filter->mesh->id()];
      if (entry.mesh.expired()) entry.mesh = filter->mesh;
      if (entry.version != filter->mesh->version()) Upload(entry, *filter->mesh);
      if (!entry.valid) continue;
      Vec3 centre = Vec3(world * Vec4(entry.boundsCentre, 1.0f));
      // The longest axis scales the radius, so uneven scaling cannot push the mesh out of its
      // sphere: a radius of 2 under a scale of (1, 3, 1) becomes 6.
      float scale = std::max({glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
      float radius = entry.boundsRadius * scale;
      bool visible = frustum.Sees(centre, radius);
      bool casts = mayCast && shadows->MayCast(centre, radius);
      bool castsNear = casts && shadows->MayCast(centre, radius, 0);
      if (visible && shadows) lowestReceiver_ = std::min(lowestReceiver_, centre.y - radius);
      if (visible || casts) {
        customs_.push_back({&entry, &material, MakeInstance(world, material), visible, casts, castsNear});
        customs_.back().instance.lightMask = LightMask(lights, centre, radius);
      }
      continue;
    }

    int texture = textures.Index(material.texture);
    int count = ShapePieces(r->shape, r->size, r->offset, pieces);
    for (int i = 0; i < count; ++i) {
      Mat4 model = world * pieces[static_cast<size_t>(i)].local;
      if (std::fabs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;  // flattened to nothing
      UnitShape shape = pieces[static_cast<size_t>(i)].shape;
      float lengthX = glm::length(Vec3(model[0])), lengthZ = glm::length(Vec3(model[2]));
      bool flat = shape == UnitShape::Box || shape == UnitShape::Plane;
      // See-through pieces stay whole, because the strips where tiles overlap would be blended
      // twice.
      if (!flat || material.transparent) {
        AddPiece(model, shape, Vec3(0.0f), material, texture, mayCast);
        continue;
      }
      // A 400 m side gives 3 tiles of about 133 m; a 10 km side would ask for 67, is held to 32
      // and gets tiles of 312.5 m.
      int tilesX = std::clamp(static_cast<int>(std::ceil(lengthX / kTileMetres)), 1, kMostTilesPerSide);
      int tilesZ = std::clamp(static_cast<int>(std::ceil(lengthZ / kTileMetres)), 1, kMostTilesPerSide);
      ForEachTile(model, Vec3(0.0f), lengthX, lengthZ, tilesX, tilesZ,
                  [&](const Mat4& tile, const Vec3& origin, float tileX, float tileZ) {
                    AddFlat(tile, shape, origin, tileX, tileZ, material, texture, mayCast);
                  });
    }
  }

  // std::sort does not keep equal items in order, so the index settles ties and the order stays
  // the same from run to run.
  auto byKey = [](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.nearness < b.nearness || (a.nearness == b.nearness && a.index < b.index);
  };
  std::sort(items_.begin(), items_.end(), byKey);
  for (auto& list : casterItems_) std::sort(list.begin(), list.end(), byKey);
  upload_.clear();
  // Turns a sorted list into batches: a new key opens one at the current end of upload_, and each
  // item appends a copy of its instance. A piece that is both seen and casting is copied once for
  // each list it is in.
  auto group = [this](const std::vector<Item>& items, std::vector<Batch>& batches) {
    batches.clear();
    for (const Item& item : items) {
      if (batches.empty() || batches.back().key != item.key) {
        batches.push_back({item.key, static_cast<UnitShape>((item.key >> 16) & 0xf),
                           static_cast<int>(item.key & 0xffff), (item.key & shape_key::kTransparent) != 0,
                           static_cast<int>(upload_.size()), 0});
      }
      ++batches.back().count;
      upload_.push_back(instances_[item.index]);
    }
  };
  group(items_, batches_);
  for (int c = 0; c < GlShadowMap::kCascades; ++c) group(casterItems_[c], casterBatches_[c]);  // same buffer, after
  Stats().instances += static_cast<int>(items_.size());
  Stats().shadowCasters += static_cast<int>(casterItems_[GlShadowMap::kCascades - 1].size());
  Stats().batches += static_cast<int>(batches_.size());

  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t bytes = upload_.size() * sizeof(Instance);
  // Growth at least doubles: a buffer of 1,000,000 bytes that needs 1,200,000 becomes 2,000,000.
  // Either branch asks for fresh storage, so the upload need not wait for draws still reading the
  // old contents.
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());
}

// Starts the instance attributes at the batch's first instance by shifting their offsets, since
// the draw calls used take no first instance. The mesh's vertex array must be bound beforehand, as
// it is what stores the pointers.
void GlMeshPass::BindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t base = firstInstance * sizeof(Instance);
  for (int i = 0; i < 9; ++i)
    glVertexAttribPointer(kInstanceAttributes[i], 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + static_cast<size_t>(i) * sizeof(Vec4)));
  // The integer form hands the bits over unchanged; the plain one would turn the mask into a
  // float.
  glVertexAttribIPointer(kLightMask, 1, GL_UNSIGNED_INT, sizeof(Instance),
                         reinterpret_cast<const void*>(base + offsetof(Instance, lightMask)));
  glVertexAttribPointer(kUVOrigin, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<const void*>(base + offsetof(Instance, uvOrigin)));
}

// Stands in for BindInstances on run-time meshes: with these arrays switched off, GL gives every
// vertex the current constant value. The loop walks from model on into normal, tint and emissive,
// so those members must stay adjacent.
void GlMeshPass::SetInstanceConstants(const Instance& in) {
  const Vec4* values = &in.model[0];
  for (int i = 0; i < 9; ++i) glVertexAttrib4fv(kInstanceAttributes[i], &values[i].x);
  glVertexAttribI4ui(kLightMask, in.lightMask, 0, 0, 0);
  glVertexAttrib3f(kUVOrigin, in.uvOrigin.x, in.uvOrigin.y, in.uvOrigin.z);
}

// Draws the casters of the last Collect, which should have been given this same map, once for each
// cascade that lists them.
void GlMeshPass::DrawShadowCasters(const GlShadowMap& map) {
  depth_.Use();
  for (int cascade = 0; cascade < GlShadowMap::kCascades; ++cascade) {
    map.SetCascade(cascade);
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, &map.lightViewProj(cascade)[0][0]);
    for (const Batch& b : casterBatches_[static_cast<size_t>(cascade)]) {
      const GpuMesh& m = unitMeshes_[static_cast<size_t>(b.shape)];
      glBindVertexArray(m.vao);
      BindInstances(static_cast<size_t>(b.first));
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
      CountDraw(m.indexCount / 3 * b.count);
    }
    for (const CustomDraw& c : customs_) {
      if (!(cascade == 0 ? c.castsNear : c.casts)) continue;
      glBindVertexArray(c.mesh->gpu.vao);
      SetInstanceConstants(c.instance);
      glDrawElements(GL_TRIANGLES, c.mesh->gpu.indexCount, GL_UNSIGNED_INT, nullptr);
      CountDraw(c.mesh->gpu.indexCount / 3);
    }
  }
  glBindVertexArray(0);
}

bool GlMeshPass::hasShadowCasters() const {
  // The last cascade's list holds every unit-shape caster, and castsNear is set only along with
  // casts, so the near cascade needs no look.
  return !casterBatches_[GlShadowMap::kCascades - 1].empty() ||
         std::any_of(customs_.begin(), customs_.end(), [](const CustomDraw& c) { return c.casts; });
}

void GlMeshPass::DrawBatches(bool transparent, TextureLibrary& textures) {
  glVertexAttrib4f(kColor, 1.0f, 1.0f, 1.0f, 1.0f);  // unit shapes have no vertex colours
  // Neither start value can match a real batch, so the first one drawn always sets its texture and
  // program.
  int boundTexture = -1;
  std::uint32_t boundWork = ~0u;
  for (const Batch& b : batches_) {
    if (b.transparent != transparent) continue;
    if (b.texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, textures.ByIndex(b.texture).texture());
      boundTexture = b.texture;
    }
    // White (texture 0) needs no lookup.
    constexpr std::uint32_t kShading =
        shape_key::kLights | shape_key::kShiny | shape_key::kShadowed | shape_key::kNearShadow;
    // Keeps only the key bits that choose a program and reuses bit 0 for textured or not. Batches
    // that differ only in shape, or in which picture they show, share the program.
    std::uint32_t work = (b.key & kShading) | (b.texture != 0 ? 1u : 0u);
    if (work != boundWork) {
      lit_.Use(b.texture != 0, (work & shape_key::kLights) != 0, (work & shape_key::kShiny) != 0,
               ShadowingOf((work & shape_key::kShadowed) != 0, (work & shape_key::kNearShadow) != 0));
      boundWork = work;
    }
    const GpuMesh& m = unitMeshes_[static_cast<size_t>(b.shape)];
    glBindVertexArray(m.vao);
    BindInstances(static_cast<size_t>(b.first));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    CountDraw(m.indexCount / 3 * b.count);
  }
}

void GlMeshPass::DrawCustoms(bool transparent, TextureLibrary& textures) {
  glVertexAttrib2f(kUVAxes, -1.0f, -1.0f);  // run-time meshes bring their own uv
  glDisable(GL_CULL_FACE);                  // ribbons may be wound either way
  for (const CustomDraw& c : customs_) {
    if (!c.visible || c.material->transparent != transparent) continue;
    glBindTexture(GL_TEXTURE_2D, textures.Get(c.material->texture).texture());
    // Run-time meshes carry no shadow flags of their own, so they take the variant that covers
    // both cascades.
    lit_.Use(!c.material->texture.empty(), c.instance.lightMask != 0, Shiny(*c.material), Shadowing::NearAndFar);
    glBindVertexArray(c.mesh->gpu.vao);
    SetInstanceConstants(c.instance);
    glDrawElements(GL_TRIANGLES, c.mesh->gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    CountDraw(c.mesh->gpu.indexCount / 3);
  }
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

// Sets all the depth, blend and culling state it relies on rather than trusting what ran before.
// Begin comes before the draws because they pick their programs from lit_.
void GlMeshPass::DrawOpaque(const LitFrame& frame, TextureLibrary& textures) {
  lit_.Begin(frame);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  DrawBatches(false, textures);
  DrawCustoms(false, textures);
}

void GlMeshPass::DrawTransparent(const LitFrame& frame, TextureLibrary& textures) {
  lit_.Begin(frame);
  glEnable(GL_DEPTH_TEST);
  // See-through surfaces are still hidden by nearer opaque ones but write no depth, so they do not
  // cut out what is drawn behind them later.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  DrawBatches(true, textures);
  DrawCustoms(true, textures);
  // Depth writes must be back on before the next clear, since glClear leaves the depth buffer
  // alone while they are off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Must not run between Collect and its draws: customs_ points into the entries erased here. The
// map is keyed by mesh id, and the weak pointer tells whether that mesh still lives.
void GlMeshPass::Sweep() {
  for (auto it = customCache_.begin(); it != customCache_.end();) {
    if (it->second.mesh.expired()) {
      Release(it->second.gpu);
      it = customCache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
