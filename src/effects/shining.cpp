// The shine sweep, run on the game clock for as long as the object is active.
#include "effects/shining.h"

#include <algorithm>

#include "platform/time.h"

namespace {
int WidthId() {
  static const int id = engine::Shader::PropertyToID("_Width");
  return id;
}
int TimeId() {
  static const int id = engine::Shader::PropertyToID("_TimeController");
  return id;
}
}  // namespace

void Shining::Describe(engine::FieldTable<Shining>& fields) {
  fields.field("width", &Shining::width)
      .field("shiningTime", &Shining::shiningTime)
      .field("waitForSeconds", &Shining::waitForSeconds)
      .field("image", &Shining::image)
      .field("material", &Shining::material);
}

void Shining::Awake() {
  if (!image) image = GetComponent<engine::Image>();
}

void Shining::OnEnable() {
  running_ = target() != nullptr;
  if (running_) BeginSweep();
}

void Shining::BeginSweep() {
  t_ = 0.0f;
  waiting_ = false;
  waited_ = 0.0f;
  material.SetFloat(WidthId(), width);
  material.SetFloat(TimeId(), 0.0f);
}

void Shining::Update() {
  if (!running_) return;
  float dt = engine::Time::deltaTime();
  if (waiting_) {
    waited_ += dt;
    if (waited_ >= waitForSeconds) BeginSweep();
    return;
  }
  t_ += dt;
  float speed = shiningTime > 0.0f ? 1.0f / shiningTime : 0.0f;
  material.SetFloat(TimeId(), std::clamp(t_ * speed, 0.0f, 1.0f));
  if (t_ > shiningTime) {
    waiting_ = true;
    waited_ = 0.0f;
    material.SetFloat(WidthId(), 0.0f);
  }
}
