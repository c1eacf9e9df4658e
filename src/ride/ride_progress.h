// RideProgress: the ride's clock, best time and ghost recording, and getting the bike back on track. It sits
// in the ride scene beside the GameplayManager. The clock counts physics steps from the moment the controls
// are given to the player until the finish; the finish is booked with BestTimes, and a new best's inputs
// are kept by GhostStore when the try was ridden in one go. A bike on its side or back, or without
// progress, for 3 s (StuckWatch), the HUD's "Respawn" button and the R key put it back at the last
// checkpoint passed (or the spawn) through the dead zones' path: PhysicMotor::ReSpawn and the loading panel.
#pragma once

#include <cstddef>

#include "platform/scene.h"
#include "ride/ride_tape.h"
#include "ride/stuck_watch.h"

class BikeControl;
class RideTapeDeck;
struct RideSession;

class RideProgress : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RideProgress>& fields);
  float groundProbe = 1.5f;  // metres under the bike within which it counts as on the ground, wheels or not

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  // The HUD's "Respawn" button and the R key: back to the last checkpoint at once; nothing in the air,
  // after a dead zone or after the finish.
  void OnClickRespawn();

  // A respawn for whatever reason; false when the ride is not in a state to be put back.
  bool Respawn();
  long steps() const { return steps_; }
  bool airborne() const;

 private:
  void Attach();
  void Begin();
  void Finish();
  float Along() const;

  BikeControl* bike_ = nullptr;
  RideTapeDeck* deck_ = nullptr;
  RideTape ownTape_;            // the try's inputs when no --record/--replay tape is running
  std::size_t ownPosition_ = 0;
  StuckWatch watch_;
  long steps_ = 0;              // physics steps on the clock
  bool begun_ = false;
  bool finished_ = false;
  bool respawning_ = false;
};
