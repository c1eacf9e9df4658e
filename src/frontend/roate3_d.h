// Turns a displayed model about its own up axis while the player drags across it (a press on its collider
// starts the drag; the UI takes presses first).
#pragma once

#include "platform/mathf.h"
#include "platform/fields.h"
#include "platform/scene.h"

class Roate3D : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Roate3D>& fields);

  float speedRotate = 0.5f;  // degrees per pixel dragged

  void OnEnable() override;
  void Update() override;

  bool isPressed() const { return pressed_; }

 private:
  engine::Vec2 previous_{0.0f};
  bool pressed_ = false;
  engine::Ref<engine::Transform> camera_;
};
