// RideTestSetup: a test ride before the ride scenes exist. It spawns one bike and one rider and points the
// ride camera at them exactly as a ride's start does: the bike at the spawn point turned to yaw 90 on touch
// control, held back for timeReset seconds; the rider seated on the bike's body with the bike's attachment
// points linked into him; then the camera's set-up.
#pragma once

#include "platform/scenes.h"

class BikeAnimation;
class BikeControl;

class RideTestSetup : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RideTestSetup>& fields);  // for scene data and cloning
  const engine::Template* bikeTemplate = nullptr;
  const engine::Template* riderTemplate = nullptr;
  engine::Ref<engine::Transform> spawnPoint;  // empty: this object
  engine::Vec3 seat{0.0f, 0.8f, 0.4f};        // on the MainBody (m, local) when it has no "Seat" marker
  float timeReset = 1.0f;                     // s before the controls take input

  engine::Ref<BikeControl> bike;
  engine::Ref<BikeAnimation> rider;

  void Awake() override;
  void Update() override;

 private:
  float held_ = 0.0f;
};
