/*
 * Ties a mode and level to two files in one folder and one preference key, and keeps the three in
 * step. Save writes the tape and then its end, and Load accepts a tape only together with a valid
 * end. LoadPoses goes through Load first, so poses never come back without both. Damaged data
 * found on the way ends in Drop, which clears all three.
 */
#include "ride/ghost_store.h"

#include <filesystem>
#include <sstream>

#include "platform/engine.h"
#include "platform/prefs.h"

#include "ride/best_times.h"

namespace {
std::string LevelName(MODE mode, int levelIndex) { return BestTimes::LevelName(mode, levelIndex); }
}  // namespace

std::string GhostStore::File(MODE mode, int levelIndex) const {
  return (std::filesystem::path(folder_) / ("ghost_" + LevelName(mode, levelIndex) + ".json")).string();
}

std::string GhostStore::PosesFile(MODE mode, int levelIndex) const {
  return (std::filesystem::path(folder_) / ("ghost_" + LevelName(mode, levelIndex) + ".poses")).string();
}

std::string GhostStore::EndKey(MODE mode, int levelIndex) { return "GhostEnd_" + LevelName(mode, levelIndex); }

bool GhostStore::Save(MODE mode, int levelIndex, const RideTape& tape, const GhostEnd& end) const {
  if (folder_.empty()) return false;
  std::string error;
  // The tape goes first, so a failed write leaves the stored end as it was.
  if (!tape.Save(File(mode, levelIndex), error)) {
    engine::Log("Ghost: " + error);
    return false;
  }
  // Step 1500 with hash "ab12" is stored as "1500 ab12"; Load splits it at whitespace, so the hash
  // must contain none.
  engine::Prefs::SetString(EndKey(mode, levelIndex), std::to_string(end.finishStep) + " " + end.hash);
  return true;
}

std::optional<GhostEnd> GhostStore::Load(MODE mode, int levelIndex, RideTape& tape) const {
  if (folder_.empty()) return std::nullopt;
  const std::string file = File(mode, levelIndex);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string error;
  if (!tape.Load(file, error)) {
    Drop(mode, levelIndex, error);
    return std::nullopt;
  }
  GhostEnd end;
  std::istringstream text(engine::Prefs::GetString(EndKey(mode, levelIndex)));
  // A tape of 1200 steps accepts a finish from 1 to 1200; 0, 1201 or a missing hash drops the
  // recording, though the caller's tape is already filled by then.
  if (!(text >> end.finishStep >> end.hash) || end.finishStep <= 0 ||
      static_cast<std::size_t>(end.finishStep) > tape.steps.size()) {
    Drop(mode, levelIndex, "no end is stored for it");
    return std::nullopt;
  }
  return end;
}

bool GhostStore::Check(MODE mode, int levelIndex, const GhostEnd& replayed) const {
  RideTape tape;
  std::optional<GhostEnd> stored = Load(mode, levelIndex, tape);
  if (!stored) return false;
  // Step and hash must both match; equal steps in the log line below mean that the hashes
  // differed.
  if (*stored == replayed) return true;
  Drop(mode, levelIndex, "it no longer replays to the same end (finish at step " + std::to_string(replayed.finishStep) +
                              ", stored " + std::to_string(stored->finishStep) + ")");
  return false;
}

void GhostStore::Drop(MODE mode, int levelIndex, const std::string& reason) const {
  engine::Log("Ghost: dropped the recording of " + LevelName(mode, levelIndex) + ": " + reason);
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove(File(mode, levelIndex), ec);
  DropPoses(mode, levelIndex);
  engine::Prefs::DeleteKey(EndKey(mode, levelIndex));
}

bool GhostStore::SavePoses(MODE mode, int levelIndex, const GhostPoses& poses) const {
  if (folder_.empty()) return false;
  std::string error;
  if (poses.Save(PosesFile(mode, levelIndex), error)) return true;
  engine::Log("Ghost: " + error);
  return false;
}

// Tape and end stay, so Check still works for a best that has no poses.
void GhostStore::DropPoses(MODE mode, int levelIndex) const {
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove(PosesFile(mode, levelIndex), ec);
}

std::optional<GhostPoses> GhostStore::LoadPoses(MODE mode, int levelIndex) const {
  RideTape tape;
  // The tape is read only to prove that it and its end are sound, then discarded.
  if (!Load(mode, levelIndex, tape)) return std::nullopt;
  const std::string file = PosesFile(mode, levelIndex);
  std::error_code ec;
  // A best kept before poses were kept has nothing to show yet; the next new best brings them.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  GhostPoses poses;
  std::string error;
  if (!poses.Load(file, error)) {
    Drop(mode, levelIndex, error);
    return std::nullopt;
  }
  return poses;
}
