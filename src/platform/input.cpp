// Named axes with gravity and sensitivity, keys, pointer and touches.
#include "platform/input.h"

#include <array>
#include <cmath>

#include "platform/engine.h"

namespace engine {
namespace {

// Turns raw key, pointer and touch state into held, pressed and released answers and into eased
// axis values. Each frame the last state is kept aside, the source writes the new one, and
// UpdateAxes then moves the stored axis values towards what the keys say, ready for the getters.
// An axis lookup takes an override first, and otherwise the stronger of the key value and the
// analog value. The static Input functions forward to the state of the current Engine.
constexpr std::array<std::pair<std::string_view, Key>, 16> kNamedKeys = {{
    {"Space", Key::Space}, {"Escape", Key::Escape}, {"Return", Key::Return}, {"Backspace", Key::Backspace},
    {"Tab", Key::Tab}, {"Left", Key::Left}, {"Right", Key::Right}, {"Up", Key::Up}, {"Down", Key::Down},
    {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown}, {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift}, {"LeftControl", Key::LeftControl}, {"RightControl", Key::RightControl},
    {"F11", Key::F11},
}};

}  // namespace

Key KeyFromName(std::string_view name) {
  for (const auto& [n, k] : kNamedKeys)
    if (n == name) return k;
  // Works by offset, so the enum has to list A to Z without gaps: "D" gives Key::A + 3. Lower case
  // letters end up as Unknown.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
  // A lone "F" has already returned as the letter. atoi yields 0 for text without leading digits,
  // so "Foo" misses the range, while "F5" gives F1 + 4.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(std::string(name.substr(1)).c_str());
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
  }
  return Key::Unknown;
}

InputState::InputState()
    : down_(static_cast<size_t>(Key::Count), false), wasDown_(static_cast<size_t>(Key::Count), false) {
  axes_["Horizontal"] = {Key::Left, Key::Right, Key::A, Key::D};
  axes_["Vertical"] = {Key::Down, Key::Up, Key::S, Key::W};
  values_["Horizontal"] = 0.0f;
  values_["Vertical"] = 0.0f;
}

float InputState::Raw(const AxisSetting& a) const {
  float v = 0.0f;
  // The two keys of a side count once, and opposite sides cancel, so the result is -1, 0 or 1.
  if (GetKey(a.negative) || GetKey(a.altNegative)) v -= 1.0f;
  if (GetKey(a.positive) || GetKey(a.altPositive)) v += 1.0f;
  return v;
}

// Has to run before the source writes: run afterwards, both snapshots would match and nothing
// would read as just pressed or released.
void InputState::BeginFrame() {
  // Keys keep their raw state from the source; last frame's state is what "down this frame" compares to.
  wasDown_ = down_;
  for (int i = 0; i < 3; ++i) mouseWas_[i] = mouse_[i];
}

void InputState::UpdateAxes(float unscaledDt) {
  for (auto& [name, axis] : axes_) {
    float raw = Raw(axis);
    float& value = values_[name];
    // A reversal restarts from zero. At 0.8 with raw -1, sensitivity 3 and a step of 0.02 s, the
    // next value is -0.06 instead of 0.74.
    if (axis.snap && raw != 0.0f && value != 0.0f && (raw > 0.0f) != (value > 0.0f)) value = 0.0f;
    if (raw == 0.0f) {
      float step = axis.gravity * unscaledDt;
      // Landing on 0 once the rest fits in one step stops the value from swinging around zero.
      // With a step of 0.06, 0.5 becomes 0.44 and 0.05 becomes 0.
      value = std::fabs(value) <= step ? 0.0f : value - step * (value > 0.0f ? 1.0f : -1.0f);
    } else {
      value = mathf::Clamp(value + raw * axis.sensitivity * unscaledDt, -1.0f, 1.0f);
    }
  }
}

void InputState::SetKey(Key key, bool down) {
  // Count as an index would lie one past the end of down_.
  if (key != Key::Unknown && key != Key::Count) down_[Index(key)] = down;
}

void InputState::SetPointer(const Vec2& position) { pointer_ = position; }

void InputState::SetMouseButton(int button, bool down) {
  if (button >= 0 && button < 3) mouse_[button] = down;
}

void InputState::SetAnalogAxis(std::string_view axis, float value) {
  auto it = analog_.find(axis);
  if (it == analog_.end()) it = analog_.emplace(std::string(axis), 0.0f).first;  // once per axis name
  it->second = mathf::Clamp(value, -1.0f, 1.0f);
}

float InputState::WithAnalog(std::string_view axis, float keys) const {
  auto a = analog_.find(axis);
  if (a == analog_.end()) return keys;
  // Compares magnitudes but returns the signed value: keys 0.5 and stick -0.8 give -0.8. On a tie
  // the keys win.
  return std::fabs(a->second) > std::fabs(keys) ? a->second : keys;
}

float InputState::GetAxis(std::string_view axis) const {
  if (auto o = overrides_.find(axis); o != overrides_.end()) return o->second;
  auto it = values_.find(axis);
  return WithAnalog(axis, it == values_.end() ? 0.0f : it->second);
}

float InputState::GetAxisRaw(std::string_view axis) const {
  // Reads the keys as they are now, so unlike GetAxis it does not depend on UpdateAxes having run.
  if (auto o = overrides_.find(axis); o != overrides_.end()) return o->second;
  auto it = axes_.find(axis);
  return WithAnalog(axis, it == axes_.end() ? 0.0f : Raw(it->second));
}

bool InputState::GetButton(std::string_view button) const {
  if (button == "Jump") return GetKey(Key::Space);
  if (auto o = overrides_.find(button); o != overrides_.end()) return o->second != 0.0f;
  return false;
}

bool InputState::GetButtonDown(std::string_view button) const {
  if (button == "Jump") return GetKeyDown(Key::Space);
  return false;
}

bool InputState::GetMouseButton(int button) const { return button >= 0 && button < 3 && mouse_[button]; }
// The range test comes first so that a button outside 0..2 reads as false without touching the
// arrays.
bool InputState::GetMouseButtonDown(int button) const {
  return button >= 0 && button < 3 && mouse_[button] && !mouseWas_[button];
}
bool InputState::GetMouseButtonUp(int button) const {
  return button >= 0 && button < 3 && !mouse_[button] && mouseWas_[button];
}

static InputState& state() { return Engine::current().input(); }

float Input::GetAxis(std::string_view axis) { return state().GetAxis(axis); }
float Input::GetAxisRaw(std::string_view axis) { return state().GetAxisRaw(axis); }
bool Input::GetButton(std::string_view button) { return state().GetButton(button); }
bool Input::GetButtonDown(std::string_view button) { return state().GetButtonDown(button); }
bool Input::GetKey(Key key) { return state().GetKey(key); }
bool Input::GetKeyDown(Key key) { return state().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return state().GetKeyUp(key); }
Vec2 Input::mousePosition() { return state().mousePosition(); }
bool Input::GetMouseButton(int button) { return state().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return state().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return state().GetMouseButtonUp(button); }
const std::vector<Touch>& Input::touches() { return state().touches(); }
int Input::touchCount() { return state().touchCount(); }

}  // namespace engine
