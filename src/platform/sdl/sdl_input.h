// Player input from SDL: keyboard, mouse, gamepads and touch screens into the Engine's InputState, and the
// window's own events (close, focus, minimise, exposure, F11) to whoever runs the loop. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// The engine's key for an SDL key code; Key::Unknown for keys the game has no name for.
Key KeyFromSdlKeycode(std::int32_t keycode);

class SdlInput : public Subsystem {
 public:
  struct WindowHandler {
    std::function<void()> quit;              // window closed
    std::function<void(bool)> background;    // true: focus lost or minimised; false: back
    std::function<void()> toggleFullscreen;  // F11
    std::function<void()> exposed;           // the window needs its picture again
  };

  // window: the window whose pixels pointer and touch positions are in; nullptr takes Screen's size.
  SdlInput(InputState& state, SDL_Window* window);
  ~SdlInput() override;

  void SetWindowHandler(WindowHandler handler) { handler_ = std::move(handler); }
  // Sees every SDL event before the game does (the UI layer).
  void AddEventListener(std::function<void(const SDL_Event&)> listener) { listeners_.push_back(std::move(listener)); }

  // Takes in one event; what it changes reaches the InputState in the next Input phase.
  void Handle(const SDL_Event& event);
  // Handles every event waiting now. The loop does this before each frame, so that a window gone to the
  // background or closed stops the game before the frame rather than in the middle of it.
  void Poll();
  // Waits up to the given time for events and handles them (the loop while the game is in the background).
  void WaitForEvents(double seconds);
  // Writes what the events changed into the InputState and readies the next frame. The Input phase polls and
  // then does this.
  void Apply();
  void RunPhase(FramePhase phase, Engine& engine) override;  // Input: Poll, then Apply

 private:
  // A press and release within one frame still shows as down for that frame and up the next.
  struct Latch {
    bool down = false;
    bool pressedThisFrame = false;
    bool releaseNextFrame = false;
    bool dirty = false;
    void Press();
    void Release();
  };
  struct Finger {
    std::int64_t sdlId = 0;
    int id = 0;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
    bool endNextFrame = false;
  };

  void HandleWindowEvent(const SDL_Event& event);
  void HandleFinger(const SDL_Event& event);
  void SetBackground(bool focused, bool minimised);
  void ReleaseEverything();
  Vec2 PointerPixels(int x, int y) const;
  void PixelSize(float& width, float& height) const;

  InputState& state_;
  SDL_Window* window_;
  bool ownsControllers_ = false;
  WindowHandler handler_;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
  std::vector<Latch> keyboard_, gamepad_;
  Latch mouse_[3];
  Vec2 pointer_{0.0f};
  bool pointerDirty_ = false;
  float stickX_ = 0.0f, stickY_ = 0.0f, leftTrigger_ = 0.0f, rightTrigger_ = 0.0f;
  bool analogDirty_ = false;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  bool touchesShown_ = false;
  bool focused_ = true;
  bool minimised_ = false;
};

}  // namespace engine
