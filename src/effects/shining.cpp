// The shine sweep, run on the game clock for as long as the object is active.
#include "effects/shining.h"

#include <algorithm>

#include "platform/time.h"

namespace {
// The property id is looked up on the first call and kept in a static, so the per-frame writes
// reuse it.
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
      .field("image", &Shining::image);
}

void Shining::Awake() {
  if (!image) image = GetComponent<engine::Image>();
  if (image && image->material.shader.empty()) image->material.shader = "shining";
}

void Shining::OnEnable() {
  // Without a picture the sweep stays off until the next enable, even if image is set in the
  // meantime.
  running_ = target() != nullptr;
  if (running_) BeginSweep();
}

// A sweep stopped half-way would leave its band standing on the picture.
void Shining::OnDisable() {
  if (engine::Material* material = target()) material->SetFloat(WidthId(), 0.0f);
  running_ = false;
}

// Uses target() without a null check, so both callers test it first.
void Shining::BeginSweep() {
  t_ = 0.0f;
  waiting_ = false;
  waited_ = 0.0f;
  target()->SetFloat(WidthId(), width);
  target()->SetFloat(TimeId(), 0.0f);
}

void Shining::Update() {
  if (!running_ || !target()) return;
  engine::Material& material = *target();
  float dt = engine::Time::deltaTime();
  if (waiting_) {
    waited_ += dt;
    if (waited_ >= waitForSeconds) BeginSweep();
    return;
  }
  t_ += dt;
  // With shiningTime 5, t_ = 2.5 gives 2.5 * 0.2 = 0.5, the middle of the sweep. A zero time sends
  // 0 instead of dividing by zero.
  float speed = shiningTime > 0.0f ? 1.0f / shiningTime : 0.0f;
  material.SetFloat(TimeId(), std::clamp(t_ * speed, 0.0f, 1.0f));
  // The clamped 1 has already been sent when this passes, so the sweep reaches its end before the
  // width drops to 0 for the pause.
  if (t_ > shiningTime) {
    waiting_ = true;
    waited_ = 0.0f;
    material.SetFloat(WidthId(), 0.0f);
  }
}
