// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool report = false;
  bool prefsDump = false;
  bool help = false;
  std::string dataDir;   // empty: the per-user data folder
  std::string assetDir;  // empty: the build's asset folder
  std::string scene;     // empty: the first scene of the build list
  long frames = -1;      // headless frames to run; -1: until seconds or forever
  double seconds = -1;   // game seconds to run
  // Flags that later parts of the program read (the autopilot, screenshots, scripts...).
  std::vector<std::string> extraFlags;
  std::vector<std::pair<std::string, std::string>> extraValues;
  bool HasFlag(const std::string& flag) const;
  std::optional<std::string> Value(const std::string& name) const;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

// Options that other folders of the program add (name, takes a value, help line).
struct ExtraOption {
  std::string name;
  bool takesValue;
  std::string help;
};

ParseResult ParseCommandLine(int argc, const char* const* argv, const std::vector<ExtraOption>& extras);
std::string HelpText(const std::vector<ExtraOption>& extras);

}  // namespace app
