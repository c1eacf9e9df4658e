// BestTimes: each level's best finish time and the stars it earns against the level's three par times.
// Stored under keys of our own: "BestTime_<mode>_<level>" (mode "free" or "stunt", level from 1), a float of
// seconds, and "BestStars_<mode>_<level>", the int stars of that time, so the garage's level selection can
// show them without the ride scene's par times (it reads Best()). No key of the player data changes meaning.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/enums.h"

// The fastest first: three stars at or under par[0], two at or under par[1], one at or under par[2].
using ParTimes = std::array<float, 3>;  // seconds

struct LevelBest {
  std::optional<float> time;  // seconds; none before the first finish
  int stars = 0;              // 0..3, from the best time
};

struct FinishResult {
  float time = 0.0f;                    // this finish, seconds
  std::optional<float> previousBest;    // the best before this finish
  float best = 0.0f;                    // the best after it
  int stars = 0;                        // earned by this finish
  float nextStar = 0.0f;                // the par time for one star more; 0 when none is left to earn
  bool newBest = false;                 // this finish replaced (or set) the best
};

class BestTimes {
 public:
  static int Stars(float time, const ParTimes& par);
  // The par time a finish in `time` would have to beat for one star more; 0 with all three (or no par times).
  static float NextStar(float time, const ParTimes& par);
  // levelIndex is 0-based, as the progress keys hold it. "free_3", "stunt_1": the level in key and file names.
  static std::string LevelName(MODE mode, int levelIndex);
  static std::string Key(MODE mode, int levelIndex);
  static std::string StarsKey(MODE mode, int levelIndex);
  static LevelBest Best(MODE mode, int levelIndex);
  // Records a finish; only a faster time replaces the stored one. Times that are not a positive number of
  // seconds are refused (best stays), so a broken clock can never store a record.
  static FinishResult Submit(MODE mode, int levelIndex, float time, const ParTimes& par);
  // For the win panel and the level selection: "0:42.37".
  static std::string Format(float seconds);
};
