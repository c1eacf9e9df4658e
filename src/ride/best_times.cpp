/*
 * Rates a finish time against three par times and keeps the fastest time of each level in Prefs.
 * Submit reads the old record through Best before it writes, so previousBest is the time from
 * before this finish. The same validity test guards both directions: a time that is not finite and
 * positive earns no stars, is not stored, and counts as no record when read back.
 */
#include "ride/best_times.h"

#include <cmath>
#include <cstdio>

#include "platform/prefs.h"

namespace {
bool Valid(float t) { return std::isfinite(t) && t > 0.0f; }
}  // namespace

int BestTimes::Stars(float time, const ParTimes& par) {
  if (!Valid(time)) return 0;
  int stars = 0;
  // With pars of 30, 40 and 55 a time of 38.5 meets the last two, so it earns two stars. A par of
  // 0 is never met.
  for (float p : par)
    if (time <= p) ++stars;
  return stars;
}

float BestTimes::NextStar(float time, const ParTimes& par) {
  // Two stars lead to par[0], none to par[2]; an invalid time counts as none.
  const int stars = Stars(time, par);
  if (stars >= 3) return 0.0f;
  // Fastest first: the third star's time, then the second's, then the first's.
  const float next = par[static_cast<size_t>(2 - stars)];
  return next > 0.0f ? next : 0.0f;
}

std::string BestTimes::LevelName(MODE mode, int levelIndex) {
  return std::string(mode == MODE::StuntMode ? "stunt" : "free") + "_" + std::to_string(levelIndex + 1);
}

std::string BestTimes::Key(MODE mode, int levelIndex) { return "BestTime_" + LevelName(mode, levelIndex); }

std::string BestTimes::StarsKey(MODE mode, int levelIndex) { return "BestStars_" + LevelName(mode, levelIndex); }

LevelBest BestTimes::Best(MODE mode, int levelIndex) {
  LevelBest best;
  const std::string key = Key(mode, levelIndex);
  if (!engine::Prefs::HasKey(key)) return best;
  const float t = engine::Prefs::GetFloat(key, 0.0f);
  if (!Valid(t)) return best;  // an edited or damaged entry counts as no record
  best.time = t;
  const int stars = engine::Prefs::GetInt(StarsKey(mode, levelIndex), 0);
  best.stars = stars < 0 ? 0 : stars > 3 ? 3 : stars;
  return best;
}

FinishResult BestTimes::Submit(MODE mode, int levelIndex, float time, const ParTimes& par) {
  FinishResult result;
  result.time = time;
  result.previousBest = Best(mode, levelIndex).time;
  result.stars = Stars(time, par);
  result.nextStar = NextStar(time, par);
  // A tie keeps the old record and its stars.
  result.newBest = Valid(time) && (!result.previousBest || time < *result.previousBest);
  if (result.newBest) {
    engine::Prefs::SetFloat(Key(mode, levelIndex), time);
    engine::Prefs::SetInt(StarsKey(mode, levelIndex), result.stars);
  }
  result.best = result.newBest ? time : result.previousBest.value_or(0.0f);
  return result;
}

std::string BestTimes::Format(float seconds) {
  if (!Valid(seconds)) return "-:--.--";
  // Rounding comes before the split, so 59.996 becomes 6000 hundredths and prints as 1:00.00, not
  // 0:60.00.
  const long hundredths = std::lround(seconds * 100.0f);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
  return text;
}
