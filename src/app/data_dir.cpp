// The per-user data folder, following the XDG base directory rules.
#include "app/data_dir.h"

#include <cstdlib>
#include <filesystem>

namespace app {

std::string DefaultDataDir() {
  // A variable set to an empty string counts as unset. With neither one usable, the folder is
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/motorbike";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/motorbike";
  return ".motorbike";
}

bool EnsureDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A folder that already exists is no error; the second test confirms that the path really is a
  // directory.
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot create the data folder " + dir + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

}  // namespace app
