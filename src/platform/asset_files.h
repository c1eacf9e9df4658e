// Files that data names (templates, build-list scenes, shaders) come from the assets folder and nowhere else:
// a name from a modder's file or a broken download must not reach a system file or a device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// dir/name+extension when name is a relative name inside dir: not empty, no "..", no absolute path, no NUL,
// no link leading out. Otherwise nothing, and why says what is wrong with the name.
std::optional<std::string> AssetFile(const std::string& dir, std::string_view name, std::string_view extension,
                                     std::string& why);

// Reads a regular file of at most maxBytes; false and why for a folder, a device, a pipe or a file too large.
bool ReadAssetText(const std::string& file, std::string& text, std::string& why,
                   std::uintmax_t maxBytes = std::uintmax_t{64} << 20);

}  // namespace engine
