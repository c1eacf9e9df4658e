// SmoothFollow: a camera that trails the object tagged "Player", easing its heading and height.
#pragma once

#include "platform/scene.h"

class SmoothFollow : public engine::Component {
 public:
  static void Describe(engine::FieldTable<SmoothFollow>& fields);  // for scene data and cloning
  static inline engine::Ref<SmoothFollow> Instance;  // the last one started
  engine::Ref<engine::Transform> target;
  float distance = 3.8f;         // m behind the target
  float height = 2.5f;           // m above it
  float heightDamping = 25.0f;   // per s
  float rotationDamping = 3.0f;  // per s

  void Start() override;
  void LateUpdate() override;
};
