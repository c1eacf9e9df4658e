// A model read from a glTF file (.glb or .gltf) into plain data: meshes with their materials and pictures,
// the node tree, skins and animations. Nothing here knows the glTF library (that is gltf/); the Model
// component (model.h) builds scene objects from it, the renderer uploads its meshes, and the animation
// base (animation.h) samples its clips. Assets are shared and never change once loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/mathf.h"

namespace engine {

// A decoded picture, RGBA8, rows from the top.
struct ModelImage {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Metallic-roughness materials as glTF has them. Texture indices name images of the asset, -1 for none.
struct ModelMaterial {
  std::string name;
  Vec4 baseColor{1.0f};  // sRGB, alpha in a
  int baseColorTexture = -1;
  float metallic = 0.0f;   // 0..1
  float roughness = 1.0f;  // 0..1
  int metallicRoughnessTexture = -1;  // roughness in green, metallic in blue
  Vec3 emissive{0.0f};  // sRGB; glows without light
  int emissiveTexture = -1;
  bool transparent = false;  // alpha blended, drawn after the opaque meshes
  bool doubleSided = false;
};

// One drawable piece: triangles of a single material. Every attribute that is present has one entry per
// vertex; a skinned primitive has joints (indices into its skin's joint list) and weights.
struct ModelPrimitive {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<Vec4> colors;
  std::vector<glm::u16vec4> joints;
  std::vector<Vec4> weights;
  std::vector<std::uint32_t> indices;  // in threes
  int material = -1;                   // -1: the default white material
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  bool skinned() const { return !joints.empty() && joints.size() == weights.size(); }
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct ModelNode {
  std::string name;  // unique within the asset: nodes without a name, or with a repeated one, get "Node<i>"
  int parent = -1;
  std::vector<int> children;
  Vec3 translation{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
  int mesh = -1;
  int skin = -1;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;          // node indices
  std::vector<Mat4> inverseBind;    // one per joint: model space to the joint's space in the bind pose
};

// One animated property of one node. Times are seconds, ascending. Values: translation and scale in xyz,
// rotation as a quaternion (x, y, z, w). A cubic spline key holds three values: in-tangent, value,
// out-tangent.
struct AnimationChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Step, Linear, CubicSpline };
  int node = -1;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;
  std::vector<Vec4> values;
};

struct ModelAnimation {
  std::string name;
  float duration = 0.0f;  // seconds: the last key of any channel
  std::vector<AnimationChannel> channels;
};

struct ModelAsset {
  std::string file;  // relative to the assets folder, as the data named it
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // nodes of the default scene without a parent, in file order
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;
  std::vector<ModelSkin> skins;
  std::vector<ModelAnimation> animations;

  int FindNode(std::string_view name) const;       // -1 when absent
  int FindAnimation(std::string_view name) const;  // -1 when absent
};

// Loaded models of the current Engine, each read once and shared. Paths are relative to the assets folder
// and must stay inside it (no absolute paths, no "..", no way out through a link); files the model names
// (buffers, pictures) must lie inside it too. Main thread only; the program installs it.
class ModelLibrary : public Subsystem {
 public:
  explicit ModelLibrary(std::string assetDir) : assetDir_(std::move(assetDir)) {}
  static ModelLibrary& Get();

  // The model, loaded now if it is not yet; nullptr with the reason in error (file and where in it).
  std::shared_ptr<const ModelAsset> Load(const std::string& path, std::string& error);
  // Registers a model made in memory (tests, tools) under a path.
  void Add(const std::string& path, std::shared_ptr<const ModelAsset> asset);

 private:
  std::string assetDir_;
  std::vector<std::pair<std::string, std::shared_ptr<const ModelAsset>>> models_;
};

// Resolves a data-given path against the assets folder; false (and why) when it is absolute, climbs out
// with "..", or leads outside the folder through a link.
bool ResolveAssetPath(const std::string& assetDir, const std::string& path, std::string& resolved,
                      std::string& error);

// Reads a glTF file in phases (buffers, accessors, meshes, materials, skins, animations), checking every
// index and size; nullptr and the failing phase and item in error. The backend in gltf/ implements it.
std::shared_ptr<ModelAsset> ReadGltfModel(const std::string& file, const std::string& displayName,
                                          const std::string& confineDir, std::string& error);
// The same from bytes in memory (a .glb, or .gltf JSON text); external files are refused.
std::shared_ptr<ModelAsset> ReadGltfModelFromMemory(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& displayName, std::string& error);

}  // namespace engine
