// MobileMotionBlur: a full-screen motion blur on the follow camera whose strength follows how far the ridden
// bike travels each frame. The blur is drawn at 1/filter of the screen size into a temporary target (pass 0
// of the material's shader) and composed over the picture (pass 1). For two frames after it is switched on
// it only composes, while the previous frame's view-projection is not yet known.
//
//   {"type": "MobileMotionBlur", "motionBlurMaterial": {"shader": "motion_blur"}}
#pragma once

#include "bike/bike_camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

class MobileMotionBlur : public engine::ImageEffect {
 public:
  static void Describe(engine::FieldTable<MobileMotionBlur>& fields);  // for scene data and cloning
  float distance = 0.0f;  // inverse blur strength; the material receives 1 - distance
  float fade = 0.0f;      // smoothed blur strength, 0..1
  int filter = 4;         // divisor of the screen size for the blur texture, 1 or more
  float dividend = 10.0f; // world units of bike travel per frame that give full strength
  engine::Material motionBlurMaterial;
  engine::Ref<engine::Texture> mask;            // optional; plain white when unset
  engine::Ref<engine::Camera> cam;              // the camera on this object, found at start
  engine::Ref<BikeCamera> _bikeCamera;         // the follow camera; its myRigidbody is the ridden bike's body
  engine::Ref<engine::Rigidbody> bikeBody;      // without a follow camera: this body, else the "Player"'s
  engine::Mat4 previousViewProjection{0.0f};
  engine::Mat4 viewProj{0.0f};
  engine::Mat4 currentToPreviousViewProjectionMatrix{0.0f};
  glm::ivec2 blurTextureSize{0, 0};  // pixels
  int stepFromEnabled = 0;
  bool shouldRender = false;
  engine::Vec3 previousPosition{0.0f};

  void SetEnabled(bool on) { setEnabled(on); }
  void SetFade(float value);

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

 private:
  engine::Rigidbody* RiddenBody();
};
