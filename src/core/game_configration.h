// Level progress per mode, read from and written to the preference store at once.
#pragma once

#include <cstdint>

struct GameConfigration {
  static constexpr const char* currentLevelFree = "CurrentLevelFree";
  static constexpr const char* currentLevelStunt = "CurrentLevelStunt";
  static constexpr const char* levelClearFree = "LevelClearFree";
  static constexpr const char* levelClearStunt = "LevelClearStunt";
  static constexpr const char* cash = "Cash";

  static std::int32_t CurrentLevelFree();
  static std::int32_t CurrentLevelStunt();
  static std::int32_t LevelClearFree();
  static std::int32_t LevelClearStunt();
  static void SetCurrentLevelFree(std::int32_t i);
  static void SetCurrentLevelStunt(std::int32_t i);
  // Unlock one more level: the stored value + 1.
  static void SetLevelClearFree();
  static void SetLevelClearStunt();
  // Completing the highest unlocked level (current >= clear) unlocks the next one and returns true.
  static bool CheckLevelUnlockFree();
  static bool CheckLevelUnlockStunt();
  static void SetCash(std::int32_t i);
};
