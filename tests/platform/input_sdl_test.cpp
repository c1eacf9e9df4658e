// SDL's events as the game sees them: key codes, taps inside one frame, the pointer in bottom-left pixels,
// fingers with phases and ids, the gamepad beside the keyboard, and the window going to the background.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/sdl/sdl_input.h"

namespace {

using engine::InputState;
using engine::Key;
using engine::SdlInput;
using engine::TouchPhase;

// Hands made-up SDL events to SdlInput and reads the outcome from the InputState it writes to,
// without a window or a device. Handle takes events as they arrive, and Frame then carries them
// into the state, so key, pointer and touch checks come after a Frame. Window reports are the
// exception: the handler's callbacks run during Handle itself. The three builders zero the event
// first, so fields a test does not set are known to be 0.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

class InputSdlTest : public ::testing::Test {
 protected:
  // Finger fractions and the flipped pointer y are worked out from this size. The body runs after
  // the members are built, so engine_ already exists to hold it.
  InputSdlTest() { engine::Screen::SetSize(1280, 720); }
  engine::Engine engine_;  // the screen size belongs to it
  // One frame as the engine runs it: last frame kept, then the source writes.
  void Frame() {
    // Must come before Apply: it moves this frame's keys into the past, and pressed or released is
    // judged against them.
    state.BeginFrame();
    input.Apply();
  }
  InputState state;
  // Declared after state because it is built on it; members are constructed in this order and
  // destroyed in reverse.
  SdlInput input{state, nullptr};
};

// Both Enter keys lead to Return, and a key the game has no use for gives Unknown instead of some
// neighbouring key.
TEST_F(InputSdlTest, KeyCodesMapToTheGamesKeys) {
  const std::vector<std::pair<SDL_Keycode, Key>> table = {
      {SDLK_LEFT, Key::Left},
      {SDLK_RIGHT, Key::Right},
      {SDLK_UP, Key::Up},
      {SDLK_DOWN, Key::Down},
      {SDLK_a, Key::A},
      {SDLK_w, Key::W},
      {SDLK_s, Key::S},
      {SDLK_d, Key::D},
      {SDLK_c, Key::C},
      {SDLK_e, Key::E},
      {SDLK_g, Key::G},
      {SDLK_z, Key::Z},
      {SDLK_PAGEUP, Key::PageUp},
      {SDLK_PAGEDOWN, Key::PageDown},
      {SDLK_LSHIFT, Key::LeftShift},
      {SDLK_RSHIFT, Key::RightShift},
      {SDLK_LCTRL, Key::LeftControl},
      {SDLK_RCTRL, Key::RightControl},
      {SDLK_SPACE, Key::Space},
      {SDLK_ESCAPE, Key::Escape},
      {SDLK_RETURN, Key::Return},
      {SDLK_KP_ENTER, Key::Return},
      {SDLK_F1, Key::F1},
      {SDLK_F11, Key::F11},
      {SDLK_0, Key::Num0},
      {SDLK_9, Key::Num9},
      {SDLK_CAPSLOCK, Key::Unknown},
  };
  for (const auto& [code, key] : table) EXPECT_EQ(engine::KeyFromSdlKeycode(code), key) << SDL_GetKeyName(code);
}

TEST_F(InputSdlTest, HeldKeyIsDownUntilReleasedAndRepeatsAreIgnored) {
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP));
  Frame();
  EXPECT_TRUE(state.GetKeyDown(Key::Up));
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP, true));
  Frame();
  EXPECT_TRUE(state.GetKey(Key::Up));
  EXPECT_FALSE(state.GetKeyDown(Key::Up)) << "a key repeat is not a new press";
  input.Handle(KeyEvent(SDL_KEYUP, SDLK_UP));
  Frame();
  EXPECT_TRUE(state.GetKeyUp(Key::Up));
  EXPECT_FALSE(state.GetKey(Key::Up));
}

// Press and release arrive together, yet the release is held over to the next frame. Applied at
// once, the two would cancel out and the tap would be lost.
TEST_F(InputSdlTest, TapWithinOneFrameIsSeenForOneFrame) {
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_c));
  input.Handle(KeyEvent(SDL_KEYUP, SDLK_c));
  Frame();
  EXPECT_TRUE(state.GetKeyDown(Key::C));
  Frame();
  EXPECT_TRUE(state.GetKeyUp(Key::C));
  EXPECT_FALSE(state.GetKey(Key::C));
}

TEST_F(InputSdlTest, OnlyChangedKeysAreWrittenSoAnotherSourceKeepsItsKeys) {
  state.SetKey(Key::G, true);  // a run script holding G
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_e));
  Frame();
  // The second frame has no new events; E must stay down and G must not be cleared by it.
  Frame();
  EXPECT_TRUE(state.GetKey(Key::G));
  EXPECT_TRUE(state.GetKey(Key::E));
}

// SDL counts y from the top, so the press at 700 in a 720 high window is 20 from the bottom. The
// press also carries a position and replaces the one from the motion event. SDL's right button
// becomes index 1 here, with 0 the left.
TEST_F(InputSdlTest, PointerIsInPixelsFromTheBottomLeft) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 100;
  move.motion.y = 20;
  input.Handle(move);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 110;
  press.button.y = 700;
  input.Handle(press);
  Frame();
  EXPECT_EQ(state.mousePosition(), engine::Vec2(110.0f, 20.0f));
  EXPECT_TRUE(state.GetMouseButtonDown(1));
  EXPECT_FALSE(state.GetMouseButton(0));
}

// SDL's finger ids are arbitrary, here 77, 5 and 9, while the game sees small ones: 77 becomes 0
// and 5 becomes 1. An ended finger is still listed for the frame that reports it and gone in the
// next, which frees its id for 9.
TEST_F(InputSdlTest, FingersHavePhasesAndTheLowestFreeId) {
  auto phaseOf = [this](int id) {
    for (const auto& t : state.touches())
      if (t.fingerId == id) return t.phase;
    ADD_FAILURE() << "no finger " << id;
    return TouchPhase::Canceled;
  };
  input.Handle(FingerEvent(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
  Frame();
  ASSERT_EQ(state.touchCount(), 1);
  EXPECT_EQ(state.touches()[0].fingerId, 0);
  // 0.25 of 1280 is 320, and half of 720 is 360 from either edge.
  EXPECT_EQ(state.touches()[0].position, engine::Vec2(320.0f, 360.0f));
  EXPECT_EQ(phaseOf(0), TouchPhase::Began);

  input.Handle(FingerEvent(SDL_FINGERDOWN, 5, 0.75f, 0.25f));
  Frame();
  EXPECT_EQ(phaseOf(0), TouchPhase::Stationary);
  EXPECT_EQ(phaseOf(1), TouchPhase::Began);

  input.Handle(FingerEvent(SDL_FINGERMOTION, 77, 0.5f, 0.5f));
  input.Handle(FingerEvent(SDL_FINGERUP, 5, 0.75f, 0.25f));
  Frame();
  EXPECT_EQ(phaseOf(0), TouchPhase::Moved);
  // From 0.25 to 0.5 of the width is a quarter of 1280, so 320 pixels.
  EXPECT_EQ(state.touches()[0].deltaPosition, engine::Vec2(320.0f, 0.0f));
  EXPECT_EQ(phaseOf(1), TouchPhase::Ended);

  Frame();
  ASSERT_EQ(state.touchCount(), 1);
  input.Handle(FingerEvent(SDL_FINGERDOWN, 9, 0.1f, 0.1f));
  input.Handle(FingerEvent(SDL_FINGERUP, 9, 0.1f, 0.1f));
  Frame();
  EXPECT_EQ(phaseOf(1), TouchPhase::Began) << "a quick tap is seen beginning, and gets the free id";
  Frame();
  EXPECT_EQ(phaseOf(1), TouchPhase::Ended);
  Frame();
  EXPECT_EQ(state.touchCount(), 1);
}

// The left stick at full left gives -1 on Horizontal, and the right trigger drives Vertical. The
// stick's small y of 3000, about 0.09 of its range, is dropped and so does not disturb the
// throttle. Jump is held by button A and Space together and ends only when both are up.
TEST_F(InputSdlTest, GamepadDrivesBesideTheKeyboard) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = -32767;
  input.Handle(axis);
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axis.caxis.value = 3000;  // inside the dead zone
  input.Handle(axis);
  axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  axis.caxis.value = 32767;
  input.Handle(axis);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  input.Handle(button);
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  Frame();
  state.UpdateAxes(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(state.GetAxis("Horizontal"), -1.0f);
  EXPECT_FLOAT_EQ(state.GetAxis("Vertical"), 1.0f) << "the right trigger is the throttle";
  EXPECT_TRUE(state.GetButton("Jump"));

  button.type = SDL_CONTROLLERBUTTONUP;
  input.Handle(button);
  Frame();
  EXPECT_TRUE(state.GetButton("Jump")) << "the keyboard still holds Space";
  input.Handle(KeyEvent(SDL_KEYUP, SDLK_SPACE));
  Frame();
  EXPECT_FALSE(state.GetButton("Jump"));
}

// The window counts as in the background while it is unfocused or minimised, and the handler hears
// only changes. Losing focus reports true, minimising adds nothing, and regaining focus is not
// enough while still minimised; restoring then reports false.
TEST_F(InputSdlTest, WindowInTheBackgroundReleasesInputAndSaysSoOnce) {
  std::vector<bool> reports;
  int quits = 0;
  SdlInput::WindowHandler handler;
  // The callbacks write to locals of this test, so both must stay alive as long as input can still
  // call them.
  handler.background = [&reports](bool b) { reports.push_back(b); };
  handler.quit = [&quits] { ++quits; };
  input.SetWindowHandler(handler);
  input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_w));
  input.Handle(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  Frame();
  ASSERT_TRUE(state.GetKey(Key::W));

  input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  input.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));     // still in the background: no second report
  input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // but minimised
  Frame();
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_FALSE(state.GetKey(Key::W)) << "a key held while the window left would stay down for good";
  // The finger is cancelled rather than ended, so the game can tell an interrupted touch from a
  // lifted one.
  ASSERT_EQ(state.touchCount(), 1);
  EXPECT_EQ(state.touches()[0].phase, TouchPhase::Canceled);

  input.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));

  input.Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  input.Handle(quit);
  // A window close and an SDL quit each call the handler; the two are not merged into one.
  EXPECT_EQ(quits, 2);
}

}  // namespace
