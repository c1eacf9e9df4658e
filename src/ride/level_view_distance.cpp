#include "ride/level_view_distance.h"

#include <cmath>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/render.h"

void LevelViewDistance::Describe(engine::FieldTable<LevelViewDistance>& fields) {
  fields.field("farClipPlane", &LevelViewDistance::farClipPlane);
}

void LevelViewDistance::OnEnable() {
  if (!std::isfinite(farClipPlane) || farClipPlane <= 0.0f) {
    engine::Log("LevelViewDistance: " + name() + ": field 'farClipPlane' must be a distance in metres above 0");
    return;
  }
  camera_ = engine::Camera::main();
  if (!camera_) return;
  cameraFar_ = camera_->farClipPlane;
  camera_->farClipPlane = farClipPlane;
}

void LevelViewDistance::OnDisable() {
  // Only the camera brought in, if it is still the main one (at a scene's end it may be gone already), and
  // only while it still sees this level's far plane: one that a script has set since keeps what it was given.
  engine::Camera* camera = engine::Camera::main();
  if (camera_ && camera == camera_ && camera->farClipPlane == farClipPlane) camera->farClipPlane = cameraFar_;
  camera_ = nullptr;
}
