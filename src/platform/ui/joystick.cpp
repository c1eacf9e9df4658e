// The on-screen stick: a drag offset becomes Horizontal and Vertical, the handle follows it.
#include <cmath>

#include "platform/input.h"
#include "platform/ui.h"

namespace engine {

// Turns a drag offset into a stick vector no longer than 1, places the handle by it and, while the
// stick is held, overrides the Horizontal and Vertical axes until Release clears them.
void Joystick::SetInput(const Vec2& offset) {
  Vec2 v = offset;
  if (axisOptions == Axes::Horizontal) v.y = 0.0f;
  if (axisOptions == Axes::Vertical) v.x = 0.0f;
  float length = glm::length(v);
  if (length > 1.0f) v /= length;
  // Uses the length from before the shortening; a NaN or infinite offset ends here as zero too.
  if (length < deadZone || !std::isfinite(length)) v = Vec2(0.0f);
  input_ = v;
  held_ = true;
  Apply();
}

void Joystick::Release() {
  // Read before held_ is cleared, so a second release, such as OnDisable after a normal one,
  // leaves the overrides alone.
  bool wasHeld = held_;
  input_ = Vec2(0.0f);
  held_ = false;
  Apply();
  if (wasHeld && driveInputAxes && Engine::exists()) {
    Engine::current().input().ClearAxisOverride("Horizontal");
    Engine::current().input().ClearAxisOverride("Vertical");
  }
}

void Joystick::Apply() {
  if (RectTransform* h = handle.get()) {
    const RectTransform* base = GetComponent<RectTransform>();
    Vec2 radius = base ? 0.5f * base->size() : Vec2(50.0f);
    h->anchoredPosition = input_ * radius * handleRange;
  }
  if (driveInputAxes && held_) {
    Engine::current().input().SetAxisOverride("Horizontal", input_.x);
    Engine::current().input().SetAxisOverride("Vertical", input_.y);
  }
}

void Joystick::OnDisable() { Release(); }

}  // namespace engine
