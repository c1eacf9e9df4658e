// GhostStore: the recording of each level's best finish, kept in the data folder as
// "ghost_<mode>_<level>.json" in the --record format, with how it ended (the physics step of the finish and
// the bike's state hash there) under the key "GhostEnd_<mode>_<level>". A recording that no longer rides
// to that end (a newer build moves the bike differently) is dropped with a log line, never shown. Beside the
// tape, "ghost_<mode>_<level>.poses" keeps how that ride looked (GhostPoses), which the ghost is shown from.
#pragma once

#include <optional>
#include <string>

#include "core/enums.h"
#include "ride/ghost_poses.h"
#include "ride/ride_tape.h"

struct GhostEnd {
  long finishStep = 0;   // steps of the tape until the finish was reached
  std::string hash;      // BikeStateHash at that step
  bool operator==(const GhostEnd&) const = default;
};

class GhostStore {
 public:
  explicit GhostStore(std::string folder) : folder_(std::move(folder)) {}

  std::string File(MODE mode, int levelIndex) const;
  std::string PosesFile(MODE mode, int levelIndex) const;
  static std::string EndKey(MODE mode, int levelIndex);

  bool Save(MODE mode, int levelIndex, const RideTape& tape, const GhostEnd& end) const;
  // The stored recording and its end; none when there is none or it cannot be read (then it is dropped).
  std::optional<GhostEnd> Load(MODE mode, int levelIndex, RideTape& tape) const;
  // Compares how a replay of the recording ended with how the best ride ended; drops it when they differ.
  bool Check(MODE mode, int levelIndex, const GhostEnd& replayed) const;
  void Drop(MODE mode, int levelIndex, const std::string& reason) const;

  bool SavePoses(MODE mode, int levelIndex, const GhostPoses& poses) const;
  void DropPoses(MODE mode, int levelIndex) const;
  // The best ride's poses, only while its recording and end are kept; a damaged file drops the ghost.
  std::optional<GhostPoses> LoadPoses(MODE mode, int levelIndex) const;

 private:
  std::string folder_;
};
