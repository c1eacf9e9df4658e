// Player input: the named axes "Horizontal" and "Vertical", the button "Jump", keys, the pointer and touches.
// An input source (SDL, scripted) writes the raw state at the start of each frame; axes ease towards their
// raw value with the usual gravity and sensitivity.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mathf.h"

namespace engine {

enum class Key {
  Unknown, Space, Escape, Return, Backspace, Tab,
  Left, Right, Up, Down, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
Key KeyFromName(std::string_view name);  // "Space", "LeftShift", "W", ...; Unknown when not a key

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};  // pixels, origin bottom left
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  InputState();

  // Each frame: BeginFrame, then the source writes the raw state, then UpdateAxes eases the axes.
  void BeginFrame();
  void UpdateAxes(float unscaledDt);
  void SetKey(Key key, bool down);
  void SetPointer(const Vec2& position);
  void SetMouseButton(int button, bool down);
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  // The same, copying into the touch list's own storage, so a source that does it every frame allocates
  // nothing once the list has grown to the most fingers seen.
  void AssignTouches(std::span<const Touch> touches) { touches_.assign(touches.begin(), touches.end()); }
  // An analog source for a named axis (a gamepad stick or trigger), -1..1. The axis reads whichever of
  // this and its eased key value is further from zero, so keyboard and gamepad work side by side.
  void SetAnalogAxis(std::string_view axis, float value);
  // Forces a named axis to a value until cleared (gamepads, scripted runs, the autopilot).
  void SetAxisOverride(const std::string& axis, float value) { overrides_[axis] = value; }
  void ClearAxisOverride(const std::string& axis) { overrides_.erase(axis); }

  float GetAxis(std::string_view axis) const;
  float GetAxisRaw(std::string_view axis) const;
  bool GetButton(std::string_view button) const;
  bool GetButtonDown(std::string_view button) const;
  bool GetKey(Key key) const { return down_[Index(key)]; }
  bool GetKeyDown(Key key) const { return down_[Index(key)] && !wasDown_[Index(key)]; }
  bool GetKeyUp(Key key) const { return !down_[Index(key)] && wasDown_[Index(key)]; }
  Vec2 mousePosition() const { return pointer_; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  struct AxisSetting {
    Key negative, positive, altNegative, altPositive;
    float gravity = 3.0f, sensitivity = 3.0f;
    bool snap = true;
  };

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  float Raw(const AxisSetting& a) const;
  float WithAnalog(std::string_view axis, float keys) const;
  std::vector<bool> down_, wasDown_;
  std::map<std::string, AxisSetting, std::less<>> axes_;
  std::map<std::string, float, std::less<>> values_;
  std::map<std::string, float, std::less<>> overrides_;
  std::map<std::string, float, std::less<>> analog_;
  bool mouse_[3] = {}, mouseWas_[3] = {};
  Vec2 pointer_{0.0f};
  std::vector<Touch> touches_;
};

// The current Engine's input, as the game's components read it.
struct Input {
  static float GetAxis(std::string_view axis);
  static float GetAxisRaw(std::string_view axis);
  static bool GetButton(std::string_view button);
  static bool GetButtonDown(std::string_view button);
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static Vec2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static const std::vector<Touch>& touches();
  static int touchCount();
};

}  // namespace engine
