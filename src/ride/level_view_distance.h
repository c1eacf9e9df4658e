// LevelViewDistance: how far the ride camera sees while its level is switched on (scene data on the level's
// root). A level's fog hides everything past a certain distance; drawing the fogged-out houses, fences and
// ground beyond it costs the renderer without changing a pixel, so the level brings the camera's far plane
// in to where its fog has already covered the view, and gives the old one back when it is switched off.
// A far plane that is not a positive finite distance is refused with a log line naming the level, and the
// camera is left as it was.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"

class LevelViewDistance : public engine::Component {
 public:
  static void Describe(engine::FieldTable<LevelViewDistance>& fields);
  float farClipPlane = 0.0f;  // metres from the camera

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Camera* camera_ = nullptr;  // the camera brought in, while the level is on
  float cameraFar_ = 0.0f;            // metres, its far plane before
};
