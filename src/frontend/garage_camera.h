// The garage's follow camera: keeps a fixed view angle on the point it follows (the rider's camera point)
// and eases after it, so the joystick's up always walks away from the player.
#pragma once

#include "platform/fields.h"
#include "platform/mathf.h"
#include "platform/scene.h"

class GarageCamera : public engine::Component {
 public:
  static void Describe(engine::FieldTable<GarageCamera>& fields);
  engine::Ref<engine::Transform> target;
  engine::Vec3 offset{0.0f, 2.6f, -4.6f};  // m from the target, world axes
  float damping = 5.0f;                    // per s; 0 snaps

  void Follow(engine::Transform* point);
  void LateUpdate() override;

 private:
  void Place(float t);
};
