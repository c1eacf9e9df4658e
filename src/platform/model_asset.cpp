// The model library: data-given paths confined to the assets folder, each model read once and shared.
#include "platform/model_asset.h"

#include <filesystem>

namespace engine {

// Finds nodes and animations by name, checks data-given paths against the assets folder, and holds
// the loaded models. Load hands back the held asset when the path matches; otherwise
// ResolveAssetPath yields the real file and ReadGltfModel reads it. Only a success is stored, so a
// path that failed is tried afresh on the next call.
int ModelAsset::FindNode(std::string_view name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

int ModelAsset::FindAnimation(std::string_view name) const {
  for (size_t i = 0; i < animations.size(); ++i)
    if (animations[i].name == name) return static_cast<int>(i);
  return -1;
}

bool ResolveAssetPath(const std::string& assetDir, const std::string& path, std::string& resolved,
                      std::string& error) {
  namespace fs = std::filesystem;
  if (path.empty()) {
    error = "an empty path";
    return false;
  }
  fs::path relative(path);
  // A root name is tested separately because a path such as "C:x" has one without being absolute.
  // Backslashes are refused because where they are not separators the loop below would miss a ".."
  // beside one.
  if (relative.is_absolute() || relative.has_root_name() || path.find('\\') != std::string::npos) {
    error = "'" + path + "' must be a path inside the assets folder";
    return false;
  }
  for (const fs::path& part : relative)
    if (part == "..") {
      error = "'" + path + "' climbs out of the assets folder";
      return false;
    }
  // A link inside the folder could still lead out: compare the real places.
  std::error_code ec;
  // weakly_canonical follows links in the part that exists and accepts a missing rest, so an
  // absent file passes here and fails when it is read.
  fs::path root = fs::weakly_canonical(fs::path(assetDir), ec);
  fs::path full = ec ? fs::path() : fs::weakly_canonical(root / relative, ec);
  if (ec) {
    error = "'" + path + "' cannot be resolved";
    return false;
  }
  // Compares whole path components, not characters: with root /g/assets, a link leading to
  // /g/assets2/a.glb stops at "assets" and is refused, though the text begins alike.
  auto [rootEnd, fullAt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (rootEnd != root.end()) {
    error = "'" + path + "' leads outside the assets folder";
    return false;
  }
  resolved = full.string();
  return true;
}

ModelLibrary& ModelLibrary::Get() { return Engine::current().Require<ModelLibrary>(); }

std::shared_ptr<const ModelAsset> ModelLibrary::Load(const std::string& path, std::string& error) {
  // The key is the path as written, before resolving, so two spellings of one file are read and
  // held separately.
  for (const auto& [name, asset] : models_)
    if (name == path) return asset;
  std::string resolved;
  if (!ResolveAssetPath(assetDir_, path, resolved, error)) return nullptr;
  std::shared_ptr<ModelAsset> asset = ReadGltfModel(resolved, path, assetDir_, error);
  if (!asset) return nullptr;
  models_.emplace_back(path, asset);
  return asset;
}

void ModelLibrary::Add(const std::string& path, std::shared_ptr<const ModelAsset> asset) {
  for (auto& [name, existing] : models_)
    if (name == path) {
      // Holders of the earlier asset keep it alive through their own shared_ptr; only later loads
      // get the new one.
      existing = std::move(asset);
      return;
    }
  models_.emplace_back(path, std::move(asset));
}

}  // namespace engine
