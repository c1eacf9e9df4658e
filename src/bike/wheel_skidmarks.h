// WheelSkidmarks: lays one wheel's skid mark, a ribbon point each physics step while the tyre slides
// sideways past startSlipValue. Skidmarks attaches one to every wheel collider of the level; the bike
// controller switches it off while the wheel is in the air.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/wheel_collider.h"

class Skidmarks;

class WheelSkidmarks : public engine::Component {
 public:
  static void Describe(engine::FieldTable<WheelSkidmarks>& fields);  // for scene data and cloning
  engine::Ref<engine::GameObject> skidCaller;  // the bike's root
  float startSlipValue = 0.4f;                 // sideways slip below this breaks the ribbon
  engine::Ref<Skidmarks> skidmarks;
  int lastSkidmark = -1;
  engine::Ref<engine::WheelCollider> wheel_col;

  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<engine::Rigidbody> body_;
};
