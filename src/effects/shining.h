// Shining: a light band that sweeps across a menu picture every shiningTime seconds. It drives the
// "_Width" and "_TimeController" inputs of the picture's material, whose shader draws the band (the
// "shining" effect shader when the picture names none).
#pragma once

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Shining : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Shining>& fields);  // for scene data and cloning
  float width = 0.3f;         // of the band, in picture widths
  float shiningTime = 5.0f;   // seconds of one sweep
  float waitForSeconds = 0.0f;  // pause between sweeps; 0 pauses one frame
  engine::Ref<engine::Image> image;  // found on the same object when not set

  // The material the sweep drives: the picture's; nullptr when there is no picture to shine on.
  engine::Material* target() { return image ? &image->material : nullptr; }
  float t() const { return t_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void BeginSweep();
  float t_ = 0.0f;
  float waited_ = 0.0f;
  bool waiting_ = false;
  bool running_ = false;
};
