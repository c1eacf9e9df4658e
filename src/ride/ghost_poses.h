// GhostPoses: how the best ride looked, one entry per physics step: for each model of the bike and its rider,
// the model's world placement and every node's placement under its parent. Recorded while the ride is
// ridden, so the ghost moves exactly as that ride did; kept beside its tape as "ghost_<mode>_<level>.poses".
// The file is untrusted: Load refuses anything that is not whole and sound, naming the file and the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/mathf.h"

struct GhostPose {
  engine::Vec3 position{0.0f};  // metres
  engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const GhostPose&) const = default;
};

class GhostPoses {
 public:
  struct Track {
    std::string model;  // asset path of the model ("models/bike_sport.glb")
    int nodes = 0;      // node count of that model
    bool operator==(const Track&) const = default;
  };
  // Five minutes at 50 steps a second (some 17 MB of a bike and rider): a ride longer than that keeps no
  // ghost, and a file that claims more is not read.
  static constexpr std::size_t kMaxSteps = 50u * 60u * 5u;
  static constexpr std::size_t kMaxTracks = 8;
  static constexpr int kMaxNodes = 512;

  std::vector<Track> tracks;
  float fixedStep = 0.0f;  // seconds per step
  // Step index minus the ride clock's steps while the clock runs: a ride resumed at a checkpoint finds the
  // ghost where it was at that time on the clock.
  long clockOffset = 0;
  // What the level's solid and trigger pieces were where the ride was ridden (GhostRide::LevelStamp): a
  // ghost of a level that has been changed since would ride through the new pieces, and is dropped.
  std::uint64_t levelStamp = 0;
  // Per step, per track: the root's world pose, then each node's local pose, in node order.
  std::vector<GhostPose> poses;

  std::size_t stride() const;
  std::size_t steps() const;
  std::span<const GhostPose> Step(std::size_t index) const;

  bool Save(const std::string& file, std::string& error) const;
  bool Load(const std::string& file, std::string& error);
};
