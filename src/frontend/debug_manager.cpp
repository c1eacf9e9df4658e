#include "frontend/debug_manager.h"

#include <charconv>
#include <cmath>

#include "platform/fields.h"
#include "platform/time.h"

void DebugManager::Describe(engine::FieldTable<DebugManager>& fields) { fields.field("FPS", &DebugManager::FPS); }

void DebugManager::Awake() {
  if (instance) {
    // A later copy (the menu loaded again) stays unregistered; switched off, it draws no second counter.
    gameObject().SetActive(false);
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

int DebugManager::FramesPerSecond(float frameSeconds) {
  if (!(frameSeconds > 0.0f)) return -1;
  // A hair of slack: 1 / 0.02 in floats may land just below 50 and must still read 50.
  return static_cast<int>(std::floor(1.0 / static_cast<double>(frameSeconds) + 1e-4));
}

engine::Vec4 DebugManager::ColorFor(int fps) {
  if (fps >= 41) return {0.0f, 1.0f, 0.0f, 1.0f};
  if (fps >= 31) return {1.0f, 0.92f, 0.016f, 1.0f};
  return {1.0f, 0.0f, 0.0f, 1.0f};
}

void DebugManager::Update() {
  engine::Text* text = FPS.get();
  // A frame of no duration (paused, the first one) leaves the last reading up.
  int fps = FramesPerSecond(engine::Time::unscaledDeltaTime());
  if (!text || fps < 0 || fps == shown_) return;
  shown_ = fps;
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, fps).ptr;
  text_.assign("FPS : ");
  text_.append(digits, end);
  text->text.assign(text_);
  text->color = ColorFor(fps);
}
