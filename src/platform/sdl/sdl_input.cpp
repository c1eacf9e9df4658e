// SDL events into the engine's input state: keys with taps kept for a frame, pointer in bottom-left pixels,
// gamepad sticks and buttons beside the keyboard, fingers with their phases, and the window's events.
#include "platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace engine {
namespace {

// Share of full travel that reads as zero. StickValue applies it to the sticks and to the triggers
// alike.
constexpr float kStickDeadZone = 0.15f;

size_t KeyIndex(Key key) { return static_cast<size_t>(key); }

// Gamepad buttons as the keys a keyboard player would press for the same thing.
Key KeyFromPadButton(int button) {
  // Buttons left out of the switch give Key::Unknown, which makes Handle drop the event.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Space;  // "Jump"
    case SDL_CONTROLLER_BUTTON_B:
      return Key::LeftControl;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::LeftShift;
    case SDL_CONTROLLER_BUTTON_Y:
      return Key::C;
    case SDL_CONTROLLER_BUTTON_BACK:
      return Key::G;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Escape;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Key::PageDown;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::PageUp;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    default:
      return Key::Unknown;
  }
}

// Sint16 reaches -32768, which divided by 32767 falls just below -1, hence the clamp. What lies
// beyond the dead zone is stretched back to 0..1, so the value grows from zero instead of jumping
// to 0.15 at the edge: raw 16384 is about 0.5 and gives (0.5 - 0.15) / 0.85, about 0.41. The sign
// is put back last.
float StickValue(Sint16 raw) {
  float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
  float magnitude = std::fabs(v);
  if (magnitude < kStickDeadZone) return 0.0f;
  return std::copysign((magnitude - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

// The result indexes mouse_, which has three entries, so callers must drop -1 before using it. SDL
// numbers the middle button before the right one, so its own numbers cannot be used directly.
int MouseIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

Key KeyFromSdlKeycode(std::int32_t keycode) {
  // The range arithmetic needs A to Z, Num0 to Num9 and F1 to F12 to stay consecutive in Key, as
  // they are in SDL: SDLK_c is two past SDLK_a and becomes Key::A + 2.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (keycode - SDLK_0));
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
  switch (keycode) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    default:
      return Key::Unknown;
  }
}

// A press on a latch already held changes nothing. If a release is waiting, the press cancels it,
// so down, up, down between two Apply calls ends as held.
void SdlInput::Latch::Press() {
  if (down && !releaseNextFrame) return;
  down = true;
  pressedThisFrame = true;
  releaseNextFrame = false;
  dirty = true;
}

// A latch pressed since the last Apply stays down and only notes the release; Apply carries it out
// after the press has been written. One held from an earlier frame goes up at once. Releasing a
// latch that is up does nothing, so callers may release all of them blindly.
void SdlInput::Latch::Release() {
  if (!down) return;
  if (pressedThisFrame) {
    releaseNextFrame = true;  // the game still gets to see the tap
  } else {
    down = false;
    dirty = true;
  }
}

SdlInput::SdlInput(InputState& state, SDL_Window* window)
    : state_(state),
      window_(window),
      keyboard_(static_cast<size_t>(Key::Count)),
      gamepad_(static_cast<size_t>(Key::Count)) {
  fingers_.reserve(10);
  touches_.reserve(10);
  // Pads are opened as they are plugged in (SDL reports the ones present as added at start).
  if (window_) ownsControllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
  // SDL counts the starts of a subsystem, so only a start that succeeded is matched with a quit.
  if (ownsControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::PixelSize(float& width, float& height) const {
  width = static_cast<float>(Screen::width());
  height = static_cast<float>(Screen::height());
}

// Scales window coordinates to Screen pixels, then flips y. With an 800x600 window and a 1600x1200
// Screen, (100, 50) becomes (200, 1100). With no window, or a size reported as zero, the scale
// stays 1.
Vec2 SdlInput::PointerPixels(int x, int y) const {
  float width, height;
  PixelSize(width, height);
  // SDL reports window coordinates from the top left; a high-density display has more pixels than that.
  float scaleX = 1.0f, scaleY = 1.0f;
  if (window_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0 && wh > 0) {
      scaleX = width / static_cast<float>(ww);
      scaleY = height / static_cast<float>(wh);
    }
  }
  return {static_cast<float>(x) * scaleX, height - static_cast<float>(y) * scaleY};
}

void SdlInput::Handle(const SDL_Event& e) {
  // Listeners cannot swallow an event: the switch below runs whatever they do. They must not call
  // AddEventListener from here, since growing the vector would invalidate this loop.
  for (auto& listener : listeners_) listener(e);
  switch (e.type) {
    case SDL_QUIT:
      if (handler_.quit) handler_.quit();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The system's auto-repeat is dropped, so a held key is one press and a held F11 toggles
      // once.
      if (e.key.repeat) break;
      Key key = KeyFromSdlKeycode(e.key.keysym.sym);
      if (key == Key::Unknown) break;
      Latch& latch = keyboard_[KeyIndex(key)];
      if (e.type == SDL_KEYDOWN) {
        latch.Press();
        if (key == Key::F11 && handler_.toggleFullscreen) handler_.toggleFullscreen();
      } else {
        latch.Release();
      }
      break;
    }
    case SDL_MOUSEMOTION:
      pointer_ = PointerPixels(e.motion.x, e.motion.y);
      pointerDirty_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int index = MouseIndex(e.button.button);
      if (index < 0) break;
      // The press position is taken from the button event itself, so the same Apply hands over
      // both the button and where it was pressed.
      pointer_ = PointerPixels(e.button.x, e.button.y);
      pointerDirty_ = true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouse_[index].Press();
      } else {
        mouse_[index].Release();
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index; for the removal below it is an instance id,
      // hence the lookup by instance.
      if (ownsControllers_) SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (ownsControllers_) {
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
      }
      // Sticks, triggers and buttons are held once, not per pad, so a removal resets them all.
      // Otherwise the last stick position would stay in force with nothing left to change it.
      stickX_ = stickY_ = leftTrigger_ = rightTrigger_ = 0.0f;
      analogDirty_ = true;
      for (auto& latch : gamepad_) latch.Release();
      break;
    case SDL_CONTROLLERAXISMOTION:
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          stickX_ = StickValue(e.caxis.value);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          stickY_ = -StickValue(e.caxis.value);
          break;  // SDL's y points down
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          // Triggers rest at 0 and have no negative side, so anything below zero is cut off.
          leftTrigger_ = std::max(StickValue(e.caxis.value), 0.0f);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          rightTrigger_ = std::max(StickValue(e.caxis.value), 0.0f);
          break;
        default:
          break;
      }
      analogDirty_ = true;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Key key = KeyFromPadButton(e.cbutton.button);
      if (key == Key::Unknown) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        gamepad_[KeyIndex(key)].Press();
      } else {
        gamepad_[KeyIndex(key)].Release();
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(e);
      break;
    default:
      break;
  }
}

void SdlInput::HandleWindowEvent(const SDL_Event& e) {
  switch (e.window.event) {
    // SDL also sends SDL_QUIT when the last window closes, so one click on close can call the quit
    // handler twice.
    case SDL_WINDOWEVENT_CLOSE:
      if (handler_.quit) handler_.quit();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Each window event changes one of the two flags and passes the other on as it stands.
      SetBackground(false, minimised_);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetBackground(true, minimised_);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      SetBackground(focused_, true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      SetBackground(focused_, false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (handler_.exposed) handler_.exposed();
      break;
    default:
      break;
  }
}

// Background means unfocused or minimised, and the handler hears only changes of that combined
// state. Losing focus and then being minimised calls it once with true; being restored while still
// unfocused calls nothing; regaining focus then calls it with false.
void SdlInput::SetBackground(bool focused, bool minimised) {
  bool wasBackground = !focused_ || minimised_;
  focused_ = focused;
  minimised_ = minimised;
  bool background = !focused_ || minimised_;
  if (background == wasBackground) return;
  // Keys held while the window went away would otherwise stay down for good.
  if (background) ReleaseEverything();
  if (handler_.background) handler_.background(background);
}

// Replacing the whole latch also discards a tap still waiting to be shown; dirty makes the next
// Apply write the key as up. Latches already up are left alone, so a key set by another source is
// not overwritten.
void SdlInput::ReleaseEverything() {
  for (auto* latches : {&keyboard_, &gamepad_})
    for (auto& latch : *latches)
      if (latch.down) {
        latch = Latch{};
        latch.dirty = true;
      }
  for (auto& latch : mouse_)
    if (latch.down) {
      latch = Latch{};
      latch.dirty = true;
    }
  stickX_ = stickY_ = leftTrigger_ = rightTrigger_ = 0.0f;
  analogDirty_ = true;
  // Apply reports the cancelled touches once and then erases them. Later motion or lift events for
  // those fingers find no entry and are ignored.
  for (auto& f : fingers_) f.phase = TouchPhase::Canceled;
}

void SdlInput::HandleFinger(const SDL_Event& e) {
  float width, height;
  PixelSize(width, height);
  // SDL gives finger positions as fractions of the window from the top left: y 0.25 on a height of
  // 1200 becomes 900 from the bottom.
  Vec2 position(e.tfinger.x * width, (1.0f - e.tfinger.y) * height);
  auto it =
      std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdlId == e.tfinger.fingerId; });
  if (e.type == SDL_FINGERDOWN) {
    if (it != fingers_.end()) return;
    // Like a phone's finger ids: the lowest number no finger on the screen has.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    // With ids 0, 1 and 2 down, lifting 1 frees that number for the next finger, but only once
    // Apply has erased the ended entry.
    fingers_.push_back({e.tfinger.fingerId, id, position, Vec2(0.0f), TouchPhase::Began, false});
    return;
  }
  if (it == fingers_.end()) return;
  if (e.type == SDL_FINGERMOTION) {
    // Several motions in one frame add up, so delta is the whole movement since the last Apply.
    it->delta += position - it->position;
    it->position = position;
    // A finger that began this frame stays Began even if it moved; its delta still carries the
    // movement.
    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
  } else {
    it->position = position;
    if (it->phase == TouchPhase::Began) {
      it->endNextFrame = true;  // the touch is seen beginning before it is seen ending
    } else if (it->phase != TouchPhase::Canceled) {
      it->phase = TouchPhase::Ended;
    }
  }
}

void SdlInput::WaitForEvents(double seconds) {
  SDL_Event e;
  // SDL takes whole milliseconds, so waits under one millisecond become a plain check. The first
  // event ends the wait and the loop drains the rest. Nothing reaches the InputState until Apply
  // runs.
  if (SDL_WaitEventTimeout(&e, static_cast<int>(seconds * 1000.0))) {
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
  }
}

void SdlInput::Poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

// Events are drained before Apply so that this frame sees them. An earlier Poll by the loop does
// no harm, because latches and deltas gather until Apply.
void SdlInput::RunPhase(FramePhase phase, Engine&) {
  if (phase != FramePhase::Input) return;
  Poll();
  Apply();
}

void SdlInput::Apply() {
  // Only what changed is written, so another source (a run script) keeps what it set.
  for (size_t k = 0; k < keyboard_.size(); ++k) {
    Latch& kb = keyboard_[k];
    Latch& pad = gamepad_[k];
    // Keyboard and pad share one key, so letting go of the pad button while the keyboard key is
    // held keeps it down.
    if (kb.dirty || pad.dirty) state_.SetKey(static_cast<Key>(k), kb.down || pad.down);
    for (Latch* latch : {&kb, &pad}) {
      latch->dirty = false;
      latch->pressedThisFrame = false;
      // The deferred release comes after the write above. A tap within frame N is written as down
      // in N; here it turns up and dirty, and frame N+1 writes it as up.
      if (latch->releaseNextFrame) {
        latch->down = false;
        latch->releaseNextFrame = false;
        latch->dirty = true;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    Latch& m = mouse_[i];
    if (m.dirty) state_.SetMouseButton(i, m.down);
    m.dirty = false;
    m.pressedThisFrame = false;
    if (m.releaseNextFrame) {
      m.down = false;
      m.releaseNextFrame = false;
      m.dirty = true;
    }
  }
  if (pointerDirty_) state_.SetPointer(pointer_);
  pointerDirty_ = false;
  if (analogDirty_) {
    state_.SetAnalogAxis("Horizontal", stickX_);
    // Triggers drive like pedals; the stick wins when it is pushed further.
    float pedals = rightTrigger_ - leftTrigger_;
    // With the right trigger at 0.8 and the left at 0.2 the pedals give 0.6: a stick at -0.7 wins,
    // one at 0.5 loses, and a tie goes to the stick.
    state_.SetAnalogAxis("Vertical", std::fabs(stickY_) >= std::fabs(pedals) ? stickY_ : pedals);
    analogDirty_ = false;
  }

  // touchesShown_ buys one more pass after the last finger has gone, so the state receives an
  // empty list once; after that touches are not written until a finger lands.
  if (!fingers_.empty() || touchesShown_) {
    touches_.clear();
    for (const Finger& f : fingers_) touches_.push_back({f.id, f.position, f.delta, f.phase});
    state_.AssignTouches(touches_);
    touchesShown_ = !fingers_.empty();
  }
  // Ready for the next frame: ended fingers go, the rest stand still until they move.
  std::erase_if(fingers_,
                [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; });
  for (Finger& f : fingers_) {
    f.delta = Vec2(0.0f);
    // A touch that began and lifted within frame N is reported as Began in N, becomes Ended here,
    // is reported so in N+1 and is then erased.
    f.phase = f.endNextFrame ? TouchPhase::Ended : TouchPhase::Stationary;
    f.endNextFrame = false;
  }
}

}  // namespace engine
