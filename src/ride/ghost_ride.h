// GhostRide: the translucent bike and rider of the level's best ride, beside the player. It sits beside
// RideProgress and does two things every physics step:
// - it keeps how the player's bike and rider look (GhostPoses: each model's placement and its nodes'), so a
//   new best keeps exactly what was ridden, next to its tape (GhostStore);
// - it moves the ghost: copies of the best ride's models, tinted see-through, shown between two stored steps
//   by how far the clock is into the next one, as the player's bike is drawn (shown_pose.h).
// The ghost is models only: no body, collider or controller, so it cannot touch the player, the track,
// a checkpoint, a coin, a dead zone or the finish, and the player's ride is the same with it or without it.
// Shown while the pause panel's switch ("GhostShown") is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/enums.h"
#include "platform/model.h"
#include "platform/scene.h"
#include "ride/ghost_poses.h"

class BikeControl;
class GhostStore;
class RideProgress;

class GhostRide : public engine::Component {
 public:
  static constexpr const char* kShownKey = "GhostShown";  // int: 1 shows the ghost (the default), 0 hides it
  static bool ShownSetting();
  static void SetShownSetting(bool shown);
  // A digest of where the level's fixed colliders are, their kinds and sizes: it changes when the level is
  // rebuilt with pieces moved, added or taken away.
  static std::uint64_t LevelStamp(const engine::GameObject& level);

  engine::Vec4 tint{0.6f, 0.85f, 1.0f, 0.35f};  // colour and opacity the ghost's materials are multiplied by
  static constexpr float kRecordSeconds = 90.0f;  // poses kept without growing the buffer

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // Keeps this ride's poses as the level's best (its tape was kept by the caller).
  void KeepAsBest(const GhostStore& store, MODE mode, int levelIndex) const;
  // Shows or hides the ghost at once and stores the choice.
  void SetShown(bool shown);

  bool hasGhost() const { return ghost_ != nullptr; }
  bool ghostVisible() const;
  const GhostPoses& recorded() const { return recorded_; }
  const GhostPoses& best() const { return best_; }
  // The ghost's models, in the order of the best ride's tracks (bike, then rider).
  const std::vector<engine::Model*>& ghostModels() const { return ghostModels_; }

 private:
  void Attach();
  void Record();
  void LoadBest();
  void Place(std::size_t from, std::size_t to, float alpha);

  BikeControl* bike_ = nullptr;
  RideProgress* progress_ = nullptr;
  std::vector<engine::Ref<engine::Model>> tracked_;  // the player's models, by track (a thrown rider may go)
  GhostPoses recorded_;
  std::size_t stepsSeen_ = 0;            // physics steps since this ride scene began
  bool clockSeen_ = false;

  GhostPoses best_;
  engine::GameObject* ghost_ = nullptr;  // the ghost's root, in the ride scene
  std::vector<engine::Model*> ghostModels_;
  std::size_t ghostStep_ = 0;            // the best ride's step the ghost is heading for
  bool ghostMoved_ = false;              // it went on by a step in the last physics step
  bool shown_ = true;
};
