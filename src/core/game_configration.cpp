/*
 * Keeps two integers per mode in the preference store, the current level and the clear count, with
 * no copy in memory. A key not yet stored reads as 0.
 */
#include "core/game_configration.h"

#include "platform/prefs.h"

using engine::Prefs;

std::int32_t GameConfigration::CurrentLevelFree() { return Prefs::GetInt(currentLevelFree, 0); }
std::int32_t GameConfigration::CurrentLevelStunt() { return Prefs::GetInt(currentLevelStunt, 0); }
std::int32_t GameConfigration::LevelClearFree() { return Prefs::GetInt(levelClearFree, 0); }
std::int32_t GameConfigration::LevelClearStunt() { return Prefs::GetInt(levelClearStunt, 0); }
void GameConfigration::SetCurrentLevelFree(std::int32_t i) { Prefs::SetInt(currentLevelFree, i); }
void GameConfigration::SetCurrentLevelStunt(std::int32_t i) { Prefs::SetInt(currentLevelStunt, i); }
void GameConfigration::SetLevelClearFree() { Prefs::SetInt(levelClearFree, LevelClearFree() + 1); }
void GameConfigration::SetLevelClearStunt() { Prefs::SetInt(levelClearStunt, LevelClearStunt() + 1); }

// With current 3 and clear 3, clear becomes 4 and the result is true; a second call with current
// still 3 returns false. A current level far ahead still raises clear by just one per call.
bool GameConfigration::CheckLevelUnlockFree() {
  if (CurrentLevelFree() < LevelClearFree()) return false;
  SetLevelClearFree();
  return true;
}

bool GameConfigration::CheckLevelUnlockStunt() {
  if (CurrentLevelStunt() < LevelClearStunt()) return false;
  SetLevelClearStunt();
  return true;
}

void GameConfigration::SetCash(std::int32_t i) { Prefs::SetInt(cash, i); }
