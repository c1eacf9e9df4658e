// Reads glTF 2.0 through tinygltf into a ModelAsset, in named phases, each checking the indices and sizes
// it relies on, so a broken or hostile file is refused with the place it went wrong instead of read out of
// bounds. glTF is right-handed and our world left-handed (x right, y up, z forward): x is mirrored on the
// way in, which keeps a model's front at +z and its right side on the right, and every triangle's order is
// turned so its front stays its front.
#include <stb_image.h>
#include <tiny_gltf.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "platform/model_asset.h"

namespace engine {
namespace {

// 256 shifted by 20 bits is 268,435,456 bytes. The limit applies to the model file and,
// separately, to a file it names when that is read through ConfinedRead.
constexpr size_t kMostFileBytes = size_t{256} << 20;
// 4,194,304 elements. A matrix accessor may still yield sixteen times as many floats, since the
// limit counts elements and not components.
constexpr size_t kMostElements = size_t{4} << 20;  // per accessor
constexpr int kMostImageSide = 4096;
constexpr size_t kMostNodes = 4096;
// Counts the node itself, so a root has depth 1 and a chain of 64 nodes is still accepted.
constexpr int kMostDepth = 64;

// Why reading failed, with where: "mesh 'Body' primitive 0: attribute 'NORMAL': ...".
struct Failure {
  std::string what;
};
// Callers lean on this not returning: the code after a failed check uses the index or size as
// proven. The throw travels up through handlers that put their own place in front of the message,
// until Parse turns it into the error string.
[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

// Named("mesh", 2, "Body") gives "mesh 2 'Body'". An unnamed item gives just "mesh 2", so the
// index is there to find it by.
std::string Named(const char* kind, size_t index, const std::string& name) {
  return std::string(kind) + " " + std::to_string(index) + (name.empty() ? "" : " '" + name + "'");
}

Vec3 MirrorX(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Reflecting the world through x = 0 turns a rotation about the axis (x, y, z) into one about (x, -y, -z).
Quat MirrorX(const Quat& q) { return Quat(q.w, q.x, -q.y, -q.z); }
// Mirrors on both sides, so a matrix that took unmirrored points to unmirrored points now does the
// same for mirrored ones. As s is its own inverse, (s*a*s)*(s*b*s) equals s*(a*b)*s, and chains of
// mirrored matrices stay consistent. The x translation changes sign, while a plain scale is
// unchanged because its two signs cancel.
Mat4 MirrorX(const Mat4& m) {
  Mat4 s(1.0f);
  s[0][0] = -1.0f;
  return s * m * s;
}

// ---- Phase: accessors. Every element read goes through here, bounds checked against its buffer. ------

class Accessors {
 public:
  // Keeps only a reference, so the model must outlive this object.
  explicit Accessors(const tinygltf::Model& model) : model_(model) {}

  // Reads accessor index as floats, `components` per element (normalised integers become 0..1).
  std::vector<float> Floats(int index, int components) const {
    const tinygltf::Accessor& a = Get(index, components);
    // Must come after Get, which caps the count: the largest request is 4,194,304 elements times
    // the components.
    std::vector<float> out(a.count * static_cast<size_t>(components));
    Each(a, components, [&](size_t element, int c, const std::uint8_t* p) {
      // Elements lie one after another in the result whatever the stride in the file: component 1
      // of element 2 in a three-component accessor lands at 2 * 3 + 1 = 7.
      out[element * static_cast<size_t>(components) + static_cast<size_t>(c)] = ReadFloat(a, p);
    });
    return out;
  }

  // Reads accessor index as whole numbers (indices, joints).
  std::vector<std::uint32_t> Integers(int index, int components) const {
    const tinygltf::Accessor& a = Get(index, components);
    // ReadInteger has no case for floats and would take their raw bits as a whole number, so they
    // are refused before reading.
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) Fail("expected whole numbers, found floats");
    std::vector<std::uint32_t> out(a.count * static_cast<size_t>(components));
    Each(a, components, [&](size_t element, int c, const std::uint8_t* p) {
      out[element * static_cast<size_t>(components) + static_cast<size_t>(c)] = ReadInteger(a.componentType, p);
    });
    return out;
  }

  size_t Count(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size()) Fail("no accessor " + std::to_string(index));
    return model_.accessors[static_cast<size_t>(index)].count;
  }

 private:
  // Zero stands for a type that is not read, such as a double. Get turns it into a failure before
  // the size is used for a stride or an offset.
  static int ComponentBytes(int type) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
      default:
        return 0;
    }
  }

  // The one gate before Each, which follows the same indices without checking them again. The
  // checks build on one another: accessor, then view, then buffer, then byte ranges, so none of
  // them looks through an index not yet proven.
  const tinygltf::Accessor& Get(int index, int components) const {
    if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size()) Fail("no accessor " + std::to_string(index));
    const tinygltf::Accessor& a = model_.accessors[static_cast<size_t>(index)];
    std::string where = "accessor " + std::to_string(index) + ": ";
    // A sparse accessor keeps replacement values in further buffer views, which Each does not
    // visit, so reading only the base data would give wrong elements.
    if (a.sparse.isSparse) Fail(where + "sparse accessors are not read");
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != components)
      Fail(where + "expected " + std::to_string(components) + " components per element");
    if (ComponentBytes(a.componentType) == 0) Fail(where + "unknown component type");
    // Refusing zero keeps (a.count - 1) below from wrapping round. It also lets later code call
    // front() on positions and key times without asking whether they are empty.
    if (a.count == 0 || a.count > kMostElements) Fail(where + "element count out of range");
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model_.bufferViews.size())
      Fail(where + "no buffer view " + std::to_string(a.bufferView));
    const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model_.buffers.size())
      Fail(where + "its buffer view names no buffer");
    const auto& buffer = model_.buffers[static_cast<size_t>(view.buffer)].data;
    size_t elementBytes = static_cast<size_t>(ComponentBytes(a.componentType) * components);
    // A stride of 0 means the elements are tightly packed. Each works out its stride by the same
    // rule, and the two must stay in step or the range proven here is not the range read there.
    size_t stride = view.byteStride ? view.byteStride : elementBytes;
    if (stride < elementBytes) Fail(where + "its stride is shorter than an element");
    size_t viewEnd = view.byteOffset + view.byteLength;
    // Written as a subtraction because offset plus length could wrap round for huge values. The
    // first test keeps the subtraction itself from going below zero.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
      Fail(where + "its buffer view reaches past its buffer");
    // The end of the last element, measured from the start of the view. The last element counts
    // only its own bytes and not a full stride: three float vec3 elements with stride 16 and
    // offset 4 end at 4 + 2 * 16 + 12 = 48.
    size_t last = a.byteOffset + (a.count - 1) * stride + elementBytes;
    // The offset is also tested alone, since an enormous one could wrap the sum in `last` round to
    // a small number.
    if (a.byteOffset > view.byteLength || last > view.byteLength || view.byteOffset + last > viewEnd)
      Fail(where + "reaches past its buffer view");
    return a;
  }

  // Calls fn(element, component, pointer) in file order. The accessor must have come from Get,
  // because nothing is checked here.
  template <class Fn>
  void Each(const tinygltf::Accessor& a, int components, Fn&& fn) const {
    const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(a.bufferView)];
    const std::uint8_t* base = model_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset +
                               a.byteOffset;
    int bytes = ComponentBytes(a.componentType);
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(bytes * components);
    // The stride steps between elements and the component size steps within one, which is how
    // interleaved attributes are picked apart. With stride 32 and two-byte components, component 1
    // of element 3 is 3 * 32 + 2 = 98 bytes in.
    for (size_t e = 0; e < a.count; ++e)
      for (int c = 0; c < components; ++c) fn(e, c, base + e * stride + static_cast<size_t>(c * bytes));
  }

  static std::uint32_t ReadInteger(int type, const std::uint8_t* p) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        return static_cast<std::uint32_t>(std::max<int>(0, static_cast<std::int8_t>(*p)));
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        // Copied rather than read through a cast pointer, because an offset taken from the file
        // need not be aligned for the type.
        std::memcpy(&v, p, 2);
        return static_cast<std::uint32_t>(std::max<int>(0, v));
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      // Only UNSIGNED_INT gets here: Get refuses unknown types, Integers refuses floats, and
      // ReadFloat deals with floats before calling this.
      default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
    }
  }

  static float ReadFloat(const tinygltf::Accessor& a, const std::uint8_t* p) {
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
      float v;
      std::memcpy(&v, p, 4);
      // Infinities and NaN become 0, so the bounds, weight sums and key time comparisons made from
      // these values do not have to cope with them.
      return std::isfinite(v) ? v : 0.0f;
    }
    float v = static_cast<float>(ReadInteger(a.componentType, p));
    // Without the flag a whole number keeps its value as a float: an unsigned byte 200 stays 200,
    // and only when normalised becomes 200 / 255, about 0.78.
    if (!a.normalized) return v;
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return v / 255.0f;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return v / 65535.0f;
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        return std::max(v / 127.0f, -1.0f);
      case TINYGLTF_COMPONENT_TYPE_SHORT:
        return std::max(v / 32767.0f, -1.0f);
      default:
        return v;
    }
  }

  const tinygltf::Model& model_;
};

// ---- Phases after the accessors ------------------------------------------------------------------------

class Reader {
 public:
  // Writes straight into `out` as the phases go, so a failure leaves it half filled; Parse then
  // drops the whole asset.
  Reader(const tinygltf::Model& model, ModelAsset& out) : model_(model), accessors_(model), out_(out) {}

  // The order matters, as a phase checks its indices against what earlier ones have put in the
  // asset: materials look up images, meshes count materials, nodes count meshes, and skins and
  // animations name nodes.
  void Run() {
    Phase("images", [this] { Images(); });
    Phase("materials", [this] { Materials(); });
    Phase("meshes", [this] { Meshes(); });
    Phase("nodes", [this] { Nodes(); });
    Phase("skins", [this] { Skins(); });
    Phase("animations", [this] { Animations(); });
  }

 private:
  // Catches and throws again with the phase in front, so the message grows from the inside out:
  // "has 3 entries for 4 vertices" ends up as "meshes: mesh 0 'Body' primitive 0: attribute
  // 'NORMAL': has 3 entries for 4 vertices".
  template <class Fn>
  void Phase(const char* name, Fn&& fn) {
    try {
      fn();
    } catch (const Failure& f) {
      Fail(std::string(name) + ": " + f.what);
    }
  }

  // Adds one entry per image in file order, used or not, so that an image index from the file is
  // valid in the asset unchanged. The later phases keep their lists in step in the same way.
  void Images() {
    for (size_t i = 0; i < model_.images.size(); ++i) {
      const tinygltf::Image& in = model_.images[i];
      ModelImage& image = out_.images.emplace_back();
      image.name = in.name;
      // The image loader below decodes every picture to RGBA8; anything else did not come through it.
      size_t bytes = static_cast<size_t>(std::max(in.width, 0)) * static_cast<size_t>(std::max(in.height, 0)) * 4;
      // Negative sides were clamped to 0 and so fail as zero bytes. Otherwise the data must fit
      // the size exactly: a 2 by 2 picture has 16 bytes.
      if (in.component != 4 || in.bits != 8 || bytes == 0 || in.image.size() != bytes)
        Fail(Named("image", i, in.name) + ": not a decoded RGBA picture");
      image.width = in.width;
      image.height = in.height;
      image.rgba = in.image;
    }
  }

  // Goes from a texture index to the index of its image, which is what the asset's materials hold.
  // A negative index means no texture and comes back as -1; an index that leads nowhere is an
  // error. Needs the images phase to have run.
  int TextureImage(int texture) const {
    if (texture < 0) return -1;
    if (static_cast<size_t>(texture) >= model_.textures.size()) Fail("no texture " + std::to_string(texture));
    int source = model_.textures[static_cast<size_t>(texture)].source;
    if (source < 0 || static_cast<size_t>(source) >= out_.images.size())
      Fail("texture " + std::to_string(texture) + " names no image");
    return source;
  }

  void Materials() {
    for (size_t i = 0; i < model_.materials.size(); ++i) {
      const tinygltf::Material& in = model_.materials[i];
      try {
        ModelMaterial& m = out_.materials.emplace_back();
        m.name = in.name;
        const auto& pbr = in.pbrMetallicRoughness;
        // A factor list of another length is passed over and ModelMaterial's own default stays,
        // which then goes through the same conversion below.
        if (pbr.baseColorFactor.size() == 4)
          m.baseColor = Vec4(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                             static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
        // glTF factors are linear light; our materials are sRGB (the shaders square them going in).
        m.baseColor = Vec4(glm::sqrt(glm::clamp(Vec3(m.baseColor), 0.0f, 1.0f)), std::clamp(m.baseColor.a, 0.0f, 1.0f));
        m.baseColorTexture = TextureImage(pbr.baseColorTexture.index);
        m.metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f);
        m.roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
        m.metallicRoughnessTexture = TextureImage(pbr.metallicRoughnessTexture.index);
        if (in.emissiveFactor.size() == 3) {
          Vec3 e(static_cast<float>(in.emissiveFactor[0]), static_cast<float>(in.emissiveFactor[1]),
                 static_cast<float>(in.emissiveFactor[2]));
          // KHR_materials_emissive_strength lets a light glow brighter than 1.
          if (auto it = in.extensions.find("KHR_materials_emissive_strength"); it != in.extensions.end()) {
            const tinygltf::Value& strength = it->second.Get("emissiveStrength");
            // Applied before the square root, so a strength of 4 only doubles the stored value: a
            // factor of 1 becomes sqrt(4) = 2.
            if (strength.IsNumber()) e *= static_cast<float>(std::clamp(strength.GetNumberAsDouble(), 0.0, 100.0));
          }
          // Unlike the base colour this has no upper clamp, or a strength above 1 would be lost.
          // Negative values are cut to 0 first because they have no real square root.
          m.emissive = glm::sqrt(glm::max(e, Vec3(0.0f)));
        }
        m.emissiveTexture = TextureImage(in.emissiveTexture.index);
        // Only BLEND counts as transparent; a material in MASK mode is stored like an opaque one.
        m.transparent = in.alphaMode == "BLEND";
        m.doubleSided = in.doubleSided;
      } catch (const Failure& f) {
        Fail(Named("material", i, in.name) + ": " + f.what);
      }
    }
  }

  // Regroups the flat floats into vectors of N components. An accessor with another number of
  // components per element has already failed in Get.
  template <int N, class V>
  std::vector<V> Vectors(int accessor) const {
    std::vector<float> f = accessors_.Floats(accessor, N);
    std::vector<V> out(f.size() / N);
    for (size_t i = 0; i < out.size(); ++i)
      for (int c = 0; c < N; ++c) out[i][c] = f[i * N + static_cast<size_t>(c)];
    return out;
  }

  static int Attribute(const tinygltf::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  }

  // Reads the attributes in file space first and mirrors at the end, after the checks. POSITION
  // comes first because its count is what the other attributes are measured against.
  void Primitive(const tinygltf::Primitive& in, ModelPrimitive& p) {
    // A mode of -1 means it was left unset, and glTF's default is a triangle list.
    if (in.mode != TINYGLTF_MODE_TRIANGLES && in.mode != -1) Fail("only triangle lists are drawn");
    int position = Attribute(in, "POSITION");
    if (position < 0) Fail("no POSITION attribute");
    // Skips an attribute the primitive lacks, leaving its list empty, and puts the attribute's
    // name in front of whatever goes wrong while reading it.
    auto attribute = [&](const char* name, auto&& read) {
      int index = Attribute(in, name);
      if (index < 0) return;
      try {
        read(index);
      } catch (const Failure& f) {
        Fail(std::string("attribute '") + name + "': " + f.what);
      }
    };
    attribute("POSITION", [&](int a) { p.positions = Vectors<3, Vec3>(a); });
    // Must follow the reading of POSITION, as sameCount copies n when it is made. It is at least
    // 1, because empty accessors are refused.
    size_t n = p.positions.size();
    auto sameCount = [n](size_t count) {
      if (count != n) Fail("has " + std::to_string(count) + " entries for " + std::to_string(n) + " vertices");
    };
    attribute("NORMAL", [&](int a) {
      p.normals = Vectors<3, Vec3>(a);
      sameCount(p.normals.size());
    });
    attribute("TEXCOORD_0", [&](int a) {
      p.uv = Vectors<2, Vec2>(a);
      sameCount(p.uv.size());
    });
    attribute("COLOR_0", [&](int a) {
      if (model_.accessors[static_cast<size_t>(a)].type == TINYGLTF_TYPE_VEC3) {
        for (const Vec3& c : Vectors<3, Vec3>(a)) p.colors.emplace_back(c, 1.0f);
      } else {
        p.colors = Vectors<4, Vec4>(a);
      }
      sameCount(p.colors.size());
      for (Vec4& c : p.colors) c = Vec4(glm::sqrt(glm::clamp(Vec3(c), 0.0f, 1.0f)), c.a);  // linear to sRGB
    });
    attribute("JOINTS_0", [&](int a) {
      std::vector<std::uint32_t> j = accessors_.Integers(a, 4);
      sameCount(j.size() / 4);
      p.joints.resize(n);
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) {
          std::uint32_t joint = j[i * 4 + static_cast<size_t>(c)];
          // Joints are stored in 16 bits, so this must come before the cast, which would turn
          // 65536 into joint 0.
          if (joint > std::numeric_limits<std::uint16_t>::max()) Fail("joint index out of range");
          p.joints[i][c] = static_cast<std::uint16_t>(joint);
        }
    });
    attribute("WEIGHTS_0", [&](int a) {
      p.weights = Vectors<4, Vec4>(a);
      sameCount(p.weights.size());
      for (Vec4& w : p.weights) {
        w = glm::max(w, Vec4(0.0f));
        float sum = w.x + w.y + w.z + w.w;
        // Makes the four weights add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A vertex
        // whose weights are all zero goes wholly to its first joint, which also avoids dividing by
        // zero.
        w = sum > 1e-6f ? w / sum : Vec4(1.0f, 0.0f, 0.0f, 0.0f);
      }
    });
    // sameCount has held both lists to n, so the sizes differ only when one of the two is missing.
    if (p.joints.size() != p.weights.size()) Fail("JOINTS_0 and WEIGHTS_0 must come together");
    if (in.indices >= 0) {
      try {
        p.indices = accessors_.Integers(in.indices, 1);
      } catch (const Failure& f) {
        Fail("indices: " + f.what);
      }
    } else {
      // A primitive without indices uses its vertices in order. Writing out 0, 1, 2 and so on lets
      // the checks and the winding flip below treat both kinds alike.
      p.indices.resize(n);
      for (size_t i = 0; i < n; ++i) p.indices[i] = static_cast<std::uint32_t>(i);
    }
    if (p.indices.size() % 3 != 0) Fail("index count is not a multiple of three");
    for (std::uint32_t i : p.indices)
      if (i >= n) Fail("an index names vertex " + std::to_string(i) + " of " + std::to_string(n));
    // A negative index passes and is stored as it is, meaning no material.
    if (in.material >= static_cast<int>(out_.materials.size())) Fail("no material " + std::to_string(in.material));
    p.material = in.material;
    // The mirror turns glTF's counter-clockwise fronts into our clockwise ones only once the order flips too.
    for (Vec3& v : p.positions) v = MirrorX(v);
    for (Vec3& v : p.normals) v = MirrorX(v);
    // Exchanges the last two corners, so (0, 1, 2) becomes (0, 2, 1). The list length was checked
    // above, so no partial triangle is left over.
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) std::swap(p.indices[i + 1], p.indices[i + 2]);
    // Taken after mirroring, since the mirror swaps which end is the smallest x. Starting from a
    // real vertex keeps the origin out of the box of a mesh that lies away from it.
    p.boundsMin = p.boundsMax = p.positions.front();
    for (const Vec3& v : p.positions) {
      p.boundsMin = glm::min(p.boundsMin, v);
      p.boundsMax = glm::max(p.boundsMax, v);
    }
  }

  void Meshes() {
    for (size_t i = 0; i < model_.meshes.size(); ++i) {
      const tinygltf::Mesh& in = model_.meshes[i];
      ModelMesh& mesh = out_.meshes.emplace_back();
      mesh.name = in.name;
      for (size_t k = 0; k < in.primitives.size(); ++k) {
        try {
          // The new primitive is filled in place. Nothing may add to mesh.primitives during the
          // call, as that could move it and leave the reference dangling.
          Primitive(in.primitives[k], mesh.primitives.emplace_back());
        } catch (const Failure& f) {
          Fail(Named("mesh", i, in.name) + " primitive " + std::to_string(k) + ": " + f.what);
        }
        const ModelPrimitive& p = mesh.primitives.back();
        // The first primitive starts the box and later ones widen it. A mesh without primitives
        // keeps the default bounds.
        mesh.boundsMin = k == 0 ? p.boundsMin : glm::min(mesh.boundsMin, p.boundsMin);
        mesh.boundsMax = k == 0 ? p.boundsMax : glm::max(mesh.boundsMax, p.boundsMax);
      }
    }
  }

  // Works in passes: copy the nodes, link children to parents, prove the links form trees, then
  // collect the roots. The links need the full list because a child may stand before or after its
  // parent in the file.
  void Nodes() {
    if (model_.nodes.size() > kMostNodes) Fail("more than " + std::to_string(kMostNodes) + " nodes");
    std::set<std::string> names;
    for (size_t i = 0; i < model_.nodes.size(); ++i) {
      const tinygltf::Node& in = model_.nodes[i];
      ModelNode& node = out_.nodes.emplace_back();
      std::string where = Named("node", i, in.name) + ": ";
      // Names are how templates find parts, so they must be unique and plain.
      node.name = in.name;
      bool plain = !node.name.empty() && node.name.find('/') == std::string::npos && node.name != "." &&
                   node.name != "..";
      if (!plain || !names.insert(node.name).second) node.name = "Node" + std::to_string(i);
      names.insert(node.name);
      if (in.matrix.size() == 16) {
        Mat4 m;
        // glTF stores matrices column by column, as glm does, so element 12 goes to m[3][0], the x
        // translation.
        for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = static_cast<float>(in.matrix[static_cast<size_t>(c)]);
        Vec3 skew;
        Vec4 perspective;
        Quat rotation;
        // The matrix is split into translation, rotation and scale, the only parts a node keeps;
        // skew and perspective are dropped. A matrix that cannot be split this way is refused.
        if (!glm::decompose(m, node.scale, rotation, node.translation, skew, perspective))
          Fail(where + "its matrix is not a placement");
        node.rotation = rotation;
      } else {
        if (in.translation.size() == 3)
          node.translation = Vec3(static_cast<float>(in.translation[0]), static_cast<float>(in.translation[1]),
                                  static_cast<float>(in.translation[2]));
        // glTF lists a rotation as x, y, z, w while the constructor here takes w first, hence
        // index 3 in front. Normalising removes rounding in the file that would otherwise scale
        // the node.
        if (in.rotation.size() == 4)
          node.rotation = glm::normalize(Quat(static_cast<float>(in.rotation[3]), static_cast<float>(in.rotation[0]),
                                              static_cast<float>(in.rotation[1]), static_cast<float>(in.rotation[2])));
        if (in.scale.size() == 3)
          node.scale = Vec3(static_cast<float>(in.scale[0]), static_cast<float>(in.scale[1]),
                            static_cast<float>(in.scale[2]));
      }
      // Scale needs no mirroring: reflecting before and after a scale along the axes cancels out,
      // just as in the matrix form of MirrorX.
      node.translation = MirrorX(node.translation);
      node.rotation = MirrorX(node.rotation);
      if (in.mesh >= static_cast<int>(out_.meshes.size())) Fail(where + "no mesh " + std::to_string(in.mesh));
      // Compared with the file's skins and not the asset's, which are still empty because the
      // skins phase runs after this one. A negative index means no skin.
      if (in.skin >= static_cast<int>(model_.skins.size())) Fail(where + "no skin " + std::to_string(in.skin));
      node.mesh = in.mesh;
      node.skin = in.skin;
      for (int child : in.children) {
        if (child < 0 || static_cast<size_t>(child) >= model_.nodes.size())
          Fail(where + "no child node " + std::to_string(child));
        node.children.push_back(child);
      }
    }
    for (size_t i = 0; i < out_.nodes.size(); ++i)
      for (int child : out_.nodes[i].children) {
        ModelNode& c = out_.nodes[static_cast<size_t>(child)];
        // A parent already set means that two nodes claim the child, or one lists it twice. A node
        // that is its own child is caught here as well.
        if (c.parent >= 0 || static_cast<size_t>(child) == i)
          Fail(Named("node", static_cast<size_t>(child), c.name) + ": has more than one parent");
        c.parent = static_cast<int>(i);
      }
    // A tree has no cycles: every node reaches a root within the depth limit.
    for (size_t i = 0; i < out_.nodes.size(); ++i) {
      int depth = 0;
      // Walks up until a parent of -1 ends it. In a loop that end never comes, so the depth limit
      // is also what stops the walk.
      for (int at = static_cast<int>(i); at >= 0; at = out_.nodes[static_cast<size_t>(at)].parent)
        if (++depth > kMostDepth) Fail(Named("node", i, out_.nodes[i].name) + ": nested too deep, or in a loop");
    }
    // The default scene's roots, or every parentless node.
    int scene = model_.defaultScene >= 0 ? model_.defaultScene : (model_.scenes.empty() ? -1 : 0);
    // Without a default the first scene is used, and -1 is left only for a file that has no
    // scenes.
    if (scene >= static_cast<int>(model_.scenes.size())) Fail("no scene " + std::to_string(scene));
    if (scene >= 0) {
      for (int root : model_.scenes[static_cast<size_t>(scene)].nodes) {
        // The range is tested before the parent is looked up. A node with a parent is refused,
        // since it would be reached twice: as a root and below its parent.
        if (root < 0 || static_cast<size_t>(root) >= out_.nodes.size() || out_.nodes[static_cast<size_t>(root)].parent >= 0)
          Fail("the scene names " + std::to_string(root) + ", which is not a root node");
        out_.roots.push_back(root);
      }
    } else {
      // The depth check has ruled out loops, so climbing from a node ends at a parentless one and
      // no node is left out of reach.
      for (size_t i = 0; i < out_.nodes.size(); ++i)
        if (out_.nodes[i].parent < 0) out_.roots.push_back(static_cast<int>(i));
    }
  }

  void Skins() {
    for (size_t i = 0; i < model_.skins.size(); ++i) {
      const tinygltf::Skin& in = model_.skins[i];
      ModelSkin& skin = out_.skins.emplace_back();
      std::string where = Named("skin", i, in.name) + ": ";
      skin.name = in.name;
      if (in.joints.empty() || in.joints.size() > 256) Fail(where + "needs 1 to 256 joints");
      for (int j : in.joints) {
        if (j < 0 || static_cast<size_t>(j) >= out_.nodes.size()) Fail(where + "no joint node " + std::to_string(j));
        skin.joints.push_back(j);
      }
      // Identity is what glTF prescribes when a skin gives no inverse bind matrices; otherwise the
      // loop below replaces these.
      skin.inverseBind.assign(skin.joints.size(), Mat4(1.0f));
      if (in.inverseBindMatrices >= 0) {
        std::vector<float> m;
        try {
          m = accessors_.Floats(in.inverseBindMatrices, 16);
        } catch (const Failure& f) {
          Fail(where + "inverse bind matrices: " + f.what);
        }
        if (m.size() != 16 * skin.joints.size()) Fail(where + "one inverse bind matrix per joint is needed");
        for (size_t j = 0; j < skin.joints.size(); ++j) {
          Mat4 b;
          for (int c = 0; c < 16; ++c) b[c / 4][c % 4] = m[j * 16 + static_cast<size_t>(c)];
          // Node placements are mirrored in the same way, so a joint's matrix times its inverse
          // bind matrix comes out as the mirror of the original product.
          skin.inverseBind[j] = MirrorX(b);
        }
      }
    }
    // Skinned primitives may only name joints their skin has.
    for (const ModelNode& node : out_.nodes) {
      if (node.mesh < 0) continue;
      // Tested per node because the skin belongs to the node and not the mesh: a mesh used by two
      // nodes is checked against both skins. A count of 0 means no skin, and then the joint
      // numbers are let through.
      size_t joints = node.skin >= 0 ? out_.skins[static_cast<size_t>(node.skin)].joints.size() : 0;
      for (const ModelPrimitive& p : out_.meshes[static_cast<size_t>(node.mesh)].primitives)
        for (const auto& j : p.joints)
          for (int c = 0; c < 4; ++c)
            if (j[c] >= joints && joints > 0)
              Fail("node '" + node.name + "': its mesh names joint " + std::to_string(j[c]) + " of " +
                   std::to_string(joints));
    }
  }

  void Animations() {
    for (size_t i = 0; i < model_.animations.size(); ++i) {
      const tinygltf::Animation& in = model_.animations[i];
      ModelAnimation& anim = out_.animations.emplace_back();
      anim.name = in.name.empty() ? "Animation" + std::to_string(i) : in.name;
      for (size_t k = 0; k < in.channels.size(); ++k) {
        std::string where = Named("animation", i, in.name) + " channel " + std::to_string(k) + ": ";
        const tinygltf::AnimationChannel& c = in.channels[k];
        if (c.target_path == "weights") continue;  // morph targets are not drawn
        if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= out_.nodes.size())
          Fail(where + "no target node " + std::to_string(c.target_node));
        if (c.sampler < 0 || static_cast<size_t>(c.sampler) >= in.samplers.size())
          Fail(where + "no sampler " + std::to_string(c.sampler));
        const tinygltf::AnimationSampler& s = in.samplers[static_cast<size_t>(c.sampler)];
        AnimationChannel& out = anim.channels.emplace_back();
        out.node = c.target_node;
        // Translation and scale have three components; rotation raises this to four. It decides
        // both how the sampler's output is read and what length is expected.
        int components = 3;
        if (c.target_path == "translation") {
          out.path = AnimationChannel::Path::Translation;
        } else if (c.target_path == "rotation") {
          out.path = AnimationChannel::Path::Rotation;
          components = 4;
        } else if (c.target_path == "scale") {
          out.path = AnimationChannel::Path::Scale;
        } else {
          Fail(where + "unknown target path '" + c.target_path + "'");
        }
        if (s.interpolation == "STEP") {
          out.interpolation = AnimationChannel::Interpolation::Step;
        } else if (s.interpolation == "CUBICSPLINE") {
          out.interpolation = AnimationChannel::Interpolation::CubicSpline;
        } else {
          // Also taken when the interpolation is missing or is a name not known here.
          out.interpolation = AnimationChannel::Interpolation::Linear;
        }
        try {
          out.times = accessors_.Floats(s.input, 1);
          std::vector<float> v = accessors_.Floats(s.output, components);
          // A cubic spline stores an in-tangent, a value and an out-tangent for a key, so two
          // rotation keys need 2 * 3 * 4 = 24 floats. They stay in that order in out.values.
          size_t perKey = out.interpolation == AnimationChannel::Interpolation::CubicSpline ? 3 : 1;
          if (v.size() != out.times.size() * perKey * static_cast<size_t>(components))
            Fail("the sampler's output does not match its input keys");
          out.values.resize(v.size() / static_cast<size_t>(components));
          for (size_t e = 0; e < out.values.size(); ++e) {
            Vec4 value(0.0f);
            for (int x = 0; x < components; ++x) value[x] = v[e * static_cast<size_t>(components) + static_cast<size_t>(x)];
            if (out.path == AnimationChannel::Path::Rotation) {
              // The same signs as MirrorX for a quaternion, here with w last. Tangents take them
              // too, because a mirrored curve has mirrored slopes. Scale keys pass through
              // unchanged.
              value = Vec4(value.x, -value.y, -value.z, value.w);
            } else if (out.path == AnimationChannel::Path::Translation) {
              value.x = -value.x;
            }
            out.values[e] = value;
          }
        } catch (const Failure& f) {
          Fail(where + f.what);
        }
        for (size_t t = 1; t < out.times.size(); ++t)
          if (!(out.times[t] >= out.times[t - 1])) Fail(where + "key times go backwards");
        // The order has just been checked, so the first key is the earliest and the last the
        // latest. Neither call meets an empty list, as Get refuses a count of 0.
        if (out.times.front() < 0.0f) Fail(where + "a key before time 0");
        // An animation lasts as long as its longest channel.
        anim.duration = std::max(anim.duration, out.times.back());
      }
    }
  }

  const tinygltf::Model& model_;
  Accessors accessors_;
  ModelAsset& out_;
};

// ---- Reading the file: pictures decoded by us (size-checked before decoding), files confined. ----------

bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
  int w = 0, h = 0, channels = 0;
  // Reads only the header, so a picture with huge sides is refused before memory for its pixels is
  // set aside.
  if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
    if (err) *err += "image " + std::to_string(index) + ": not a picture stb can read\n";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMostImageSide || h > kMostImageSide) {
    if (err) *err += "image " + std::to_string(index) + ": larger than " + std::to_string(kMostImageSide) + " a side\n";
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds, while `channels` still receives the file's
  // own count and is not used afterwards.
  unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
  if (!pixels) {
    if (err) *err += "image " + std::to_string(index) + ": could not be decoded\n";
    return false;
  }
  image->width = w;
  image->height = h;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // The pixels are copied into the image, so stb's own buffer must be freed here. With the side
  // limit this is at most 4096 * 4096 * 4 = 67,108,864 bytes.
  image->image.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

// Files a model names (buffers, pictures) must lie inside the folder it is confined to; an empty folder
// refuses every file (a model read from memory).
struct Confinement {
  std::filesystem::path dir;
};

// tinygltf joins the model's folder and the uri; the path is made relative to the confinement again.
bool Confine(const std::string& path, const Confinement& c, std::string& resolved, std::string& error) {
  if (c.dir.empty()) {
    error = "no files may be read";
    return false;
  }
  std::filesystem::path p(path);
  std::error_code ec;
  std::filesystem::path relative = p.is_absolute() ? std::filesystem::relative(p, c.dir, ec) : p;
  // The relative path is empty when no route leads from the folder to the file, for example across
  // drives.
  if (ec || relative.empty()) {
    error = "outside the assets folder";
    return false;
  }
  // The path may still climb with "..", so ResolveAssetPath has the final say and also supplies
  // the full path to open.
  return ResolveAssetPath(c.dir.string(), relative.string(), resolved, error);
}

// `user` is the Confinement that Parse keeps on its stack, which lasts for the whole load.
bool ConfinedExists(const std::string& path, void* user) {
  std::string resolved, error;
  return Confine(path, *static_cast<Confinement*>(user), resolved, error) && std::filesystem::is_regular_file(resolved);
}

// Hands the path back as it came, so a "~" or a variable in it is not expanded.
std::string ConfinedExpand(const std::string& path, void*) { return path; }

// Confines the path again by itself instead of relying on ConfinedExists having been asked first.
bool ConfinedRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  std::string resolved, error;
  if (!Confine(path, *static_cast<Confinement*>(user), resolved, error)) {
    if (err) *err += "refused to read '" + path + "': " + error + "\n";
    return false;
  }
  std::ifstream in(resolved, std::ios::binary);
  if (!in) {
    if (err) *err += "cannot open '" + path + "'\n";
    return false;
  }
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which is clamped to 0 so that it does not become an enormous
  // unsigned size.
  auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
  if (size > kMostFileBytes) {
    if (err) *err += "'" + path + "' is too large\n";
    return false;
  }
  in.seekg(0);
  out->resize(size);
  in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
  // A read that comes up short sets the stream's fail state, so this reports false for a partly
  // filled buffer.
  return static_cast<bool>(in);
}

// Reading a model writes no files, so a request to write is answered with failure.
bool ConfinedWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Shared by both public readers. tinygltf takes the file apart, calling back for pictures and
// outside files, and Reader then turns the result into the asset. On failure it returns null with
// `error` set, and no half-built asset gets out.
std::shared_ptr<ModelAsset> Parse(const std::vector<std::uint8_t>& bytes, const std::string& baseDir,
                                  const std::string& confineDir, const std::string& displayName, std::string& error) {
  // This also keeps the size within the range of the unsigned casts further down.
  if (bytes.size() > kMostFileBytes) {
    error = displayName + ": too large";
    return nullptr;
  }
  Confinement confinement{confineDir.empty() ? std::filesystem::path() : std::filesystem::path(confineDir)};
  tinygltf::TinyGLTF gltf;
  gltf.SetImageLoader(&DecodeImage, nullptr);
  // Must be set before loading starts, since files are fetched during the load. The callbacks are
  // given the address of `confinement`, which therefore has to stay in place until the load is
  // done.
  gltf.SetFsCallbacks({&ConfinedExists, &ConfinedExpand, &ConfinedRead, &ConfinedWrite, &confinement});
  tinygltf::Model model;
  std::string err, warn;
  // A binary glTF file begins with these four bytes; anything else is tried as JSON text. The
  // length is checked first so that a shorter input is not read past its end.
  bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  bool ok = binary ? gltf.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                               static_cast<unsigned>(bytes.size()), baseDir)
                   : gltf.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<unsigned>(bytes.size()), baseDir);
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = displayName + ": buffers: " + (err.empty() ? "not a glTF file" : err);
    return nullptr;
  }
  auto asset = std::make_shared<ModelAsset>();
  asset->file = displayName;
  try {
    Reader(model, *asset).Run();
  } catch (const Failure& f) {
    error = displayName + ": " + f.what;
    return nullptr;
  }
  return asset;
}

}  // namespace

// Reads the whole file into memory and passes its folder on as the base for the uris in it. `file`
// is opened as the caller gives it; confineDir governs the files the model names.
std::shared_ptr<ModelAsset> ReadGltfModel(const std::string& file, const std::string& displayName,
                                          const std::string& confineDir, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = displayName + ": cannot open the file";
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
  if (size > kMostFileBytes) {
    error = displayName + ": too large";
    return nullptr;
  }
  in.seekg(0);
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Fails when fewer bytes arrive than the size measured above, for instance because the file
  // shrank in between.
  if (!in) {
    error = displayName + ": cannot read the file";
    return nullptr;
  }
  return Parse(bytes, std::filesystem::path(file).parent_path().string(), confineDir, displayName, error);
}

// Goes through the same Parse as a file on disk, so the size limit, the checks and the form of the
// error messages are the same.
std::shared_ptr<ModelAsset> ReadGltfModelFromMemory(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& displayName, std::string& error) {
  return Parse(bytes, "", "", displayName, error);
}

}  // namespace engine
