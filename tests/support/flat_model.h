// Models made in memory from flat faces, for tests that need a plain shape with a material of their own:
// each face is a square with its outward normal and uv across it (u to the right, v down, seen from outside).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/model_asset.h"

namespace testing_support {

// One node "Shape" with one mesh of the given faces (outward normals, the square's centre at normal * half),
// all of material 0.
inline std::shared_ptr<engine::ModelAsset> FlatModel(const std::vector<engine::Vec3>& normals, float half,
                                                     engine::ModelMaterial material,
                                                     std::vector<engine::ModelImage> images = {}) {
  using engine::Vec3;
  engine::ModelPrimitive p;
  p.material = 0;
  for (const Vec3& n : normals) {
    // Fronts turn clockwise seen from outside in the left-handed world: u x v points inwards.
    Vec3 v = std::abs(n.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Vec3 u = glm::cross(n, v);
    Vec3 c = n * half;
    auto first = static_cast<std::uint32_t>(p.positions.size());
    const Vec3 corners[4] = {c - (u + v) * half, c + (v - u) * half, c + (u + v) * half, c + (u - v) * half};
    const engine::Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
      p.positions.push_back(corners[k]);
      p.normals.push_back(n);
      p.uv.push_back(uv[k]);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(first + i);
  }
  p.boundsMin = Vec3(-half);
  p.boundsMax = Vec3(half);
  auto asset = std::make_shared<engine::ModelAsset>();
  engine::ModelMesh mesh;
  mesh.name = "Shape";
  mesh.primitives.push_back(std::move(p));
  mesh.boundsMin = Vec3(-half);
  mesh.boundsMax = Vec3(half);
  asset->meshes.push_back(std::move(mesh));
  engine::ModelNode node;
  node.name = "Shape";
  node.mesh = 0;
  asset->nodes.push_back(node);
  asset->roots.push_back(0);
  asset->materials.push_back(std::move(material));
  asset->images = std::move(images);
  return asset;
}

// A plain grey cube of the given half size (metres), registered under path for scenes to name.
inline void AddGreyCube(const std::string& path, float half) {
  using engine::Vec3;
  engine::ModelMaterial grey;
  grey.baseColor = engine::Vec4(0.6f, 0.6f, 0.6f, 1);
  engine::ModelLibrary::Get().Add(
      path, FlatModel({Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)},
                      half, grey));
}

// A picture of one row, from RGBA texels.
inline engine::ModelImage Row(const std::vector<std::array<std::uint8_t, 4>>& texels) {
  engine::ModelImage image;
  image.width = static_cast<int>(texels.size());
  image.height = 1;
  for (const auto& t : texels) image.rgba.insert(image.rgba.end(), t.begin(), t.end());
  return image;
}

}  // namespace testing_support
