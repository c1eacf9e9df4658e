// The program's command line: the common options, plus the options other folders register.
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {
namespace {

// strtod also takes "nan" and "inf"; neither is a count or a length of time.
bool ParseNumber(const std::string& text, double& out) {
  // strtod stops at the first character it cannot use, and end is left pointing there.
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // Demanding the terminator at end refuses trailing text: "12x" stops at the x and fails. Empty
  // text would pass that test and read as 0, so it is refused separately.
  return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// A frame count must be whole and small enough for the counter (a cast of more is undefined).
bool IsCount(double number) { return number >= 0 && number <= 1e15 && std::floor(number) == number; }

}  // namespace

bool Options::HasFlag(const std::string& flag) const {
  return std::find(extraFlags.begin(), extraFlags.end(), flag) != extraFlags.end();
}

std::optional<std::string> Options::Value(const std::string& name) const {
  // A repeated extra option keeps all its values in order and the first one given wins here,
  // whereas a repeated built-in option overwrites the earlier value.
  for (const auto& [n, v] : extraValues)
    if (n == name) return v;
  return std::nullopt;
}

ParseResult ParseCommandLine(int argc, const char* const* argv, const std::vector<ExtraOption>& extras) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it again as an option. It fails only when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    double number = 0;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--report") {
      o.report = true;
    } else if (arg == "--prefs-dump") {
      o.prefsDump = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--data-dir") {
      // An empty folder name would quietly mean the player's real data.
      if (!value(o.dataDir) || o.dataDir.empty()) return {std::nullopt, "--data-dir needs a folder"};
    } else if (arg == "--assets") {
      if (!value(o.assetDir)) return {std::nullopt, "--assets needs a folder"};
    } else if (arg == "--scene") {
      if (!value(o.scene)) return {std::nullopt, "--scene needs a scene name"};
    } else if (arg == "--frames") {
      // The tests run left to right, so v is filled before it is parsed and the number is checked
      // before the cast below. "1e3" is accepted as 1000, while "2.5" and "-1" are refused.
      if (!value(v) || !ParseNumber(v, number) || !IsCount(number)) return {std::nullopt, "--frames needs a count"};
      o.frames = static_cast<long>(number);
    } else if (arg == "--seconds") {
      // Negative values are refused because a negative limit in Options means none was set.
      if (!value(v) || !ParseNumber(v, number) || number < 0) return {std::nullopt, "--seconds needs a number"};
      o.seconds = number;
    } else {
      // Extras are searched only after the built-in names, so an extra that shares a built-in name
      // is never reached.
      auto extra = std::find_if(extras.begin(), extras.end(), [&](const ExtraOption& e) { return e.name == arg; });
      if (extra == extras.end()) return {std::nullopt, "unknown option " + arg + " (see --help)"};
      if (extra->takesValue) {
        if (!value(v)) return {std::nullopt, arg + " needs a value"};
        // Kept as raw text under the full name with its dashes, which is also the key Value looks
        // for.
        o.extraValues.emplace_back(arg, v);
      } else {
        o.extraFlags.push_back(arg);
      }
    }
  }
  return {o, ""};
}

std::string HelpText(const std::vector<ExtraOption>& extras) {
  std::string text =
      "usage: motorbike [options]\n"
      "  --headless        no window and no audio device; fixed 1/60 s frames as fast as possible\n"
      "  --data-dir DIR    where the player's data lives (default: the per-user data folder)\n"
      "  --assets DIR      where scenes, templates and settings are read from\n"
      "  --scene NAME      start in this scene instead of the first of the build list\n"
      "  --frames N        stop after N frames\n"
      "  --seconds S       stop after S seconds of game time\n"
      "  --report          print one JSON line with the run's figures at exit\n"
      "  --prefs-dump      print every stored preference entry as one JSON object and exit\n"
      "  --help            this text\n";
  for (const auto& e : extras) {
    std::string left = "  " + e.name + (e.takesValue ? " VALUE" : "");
    // Pads the left column to 20 characters, or by one space when the name is longer: 12
    // characters grow to 20, and 22 grow to 23.
    left.resize(std::max<size_t>(left.size() + 1, 20), ' ');
    text += left + e.help + "\n";
  }
  return text;
}

}  // namespace app
