/*
 * Turns a name into a path under a folder, and reads a file whole into a string. ReadAssetText
 * does not check the folder itself, so names from data must pass through AssetFile first. On
 * failure both put the reason in why; on success they leave it alone.
 */
#include "platform/asset_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

std::optional<std::string> AssetFile(const std::string& dir, std::string_view name, std::string_view extension,
                                     std::string& why) {
  namespace fs = std::filesystem;
  if (name.empty()) {
    why = "an empty name";
    return std::nullopt;
  }
  // System calls end a path at the NUL, which would drop the extension.
  if (name.find('\0') != std::string_view::npos) {
    why = "a name with a NUL character";
    return std::nullopt;
  }
  fs::path relative{std::string(name)};
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory() || name.front() == '/') {
    why = "an absolute path";
    return std::nullopt;
  }
  // Compares whole components: "a..b" passes, "a/../b" is refused though it stays inside.
  for (const auto& part : relative) {
    if (part == "..") {
      why = "a name that leads out of the assets folder";
      return std::nullopt;
    }
  }
  std::string file = dir + "/" + std::string(name) + std::string(extension);
  // A link inside the folder may still point out of it.
  std::error_code ec;
  fs::path root = fs::weakly_canonical(dir, ec);
  fs::path target = fs::weakly_canonical(file, ec);
  if (!ec) {
    // Goes component by component: for root /g/assets, /g/assets2/x stops at "assets2" before
    // root's end and is refused.
    auto [end, ignored] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end()) {
      why = "a name that leads out of the assets folder";
      return std::nullopt;
    }
  }
  return file;
}

bool ReadAssetText(const std::string& file, std::string& text, std::string& why, std::uintmax_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    why = "cannot open " + file;
    return false;
  }
  // Checked before opening, since opening a pipe can block.
  if (!fs::is_regular_file(status)) {
    why = file + " is not a regular file";
    return false;
  }
  if (fs::file_size(file, ec) > maxBytes || ec) {
    why = file + " is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open " + file;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace engine
