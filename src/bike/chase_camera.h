// A simple chase view: the camera trails the bike it is given, looking at it from behind and above.
#pragma once

#include "bike/drawn_pose.h"
#include "platform/scene.h"

class ChaseCamera : public engine::Component {
 public:
  static void Describe(engine::FieldTable<ChaseCamera>& fields);  // for scene data and cloning
  engine::Ref<engine::Transform> target;  // empty: the first bike in the scene
  float distance = 6.0f;
  float height = 2.2f;
  float lookHeight = 0.8f;
  float smoothTime = 0.25f;

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vec3 velocity_{0.0f};
  DrawnPose drawn_;
};
