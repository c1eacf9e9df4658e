// The window on small displays and F11: it opens inside the usable area, and fullscreen covers the display
// and comes back to the windowed size and place, whether or not a window manager is there to help.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_window.h"
#include "support/sanitizer.h"

namespace {

TEST(SdlWindowSizeTest, AWindowFitsTheUsableAreaKeepingItsShape) {
  struct Case {
    int width, height, usableWidth, usableHeight, fitWidth, fitHeight;
  };
  const Case cases[] = {
      {1280, 720, 800, 600, 800, 450},    {1280, 720, 1920, 1040, 1280, 720}, {1280, 720, 1280, 690, 1226, 690},
      {1280, 720, 0, 0, 1280, 720},       {640, 480, 320, 480, 320, 240},     {1280, 720, 1280, 720, 1280, 720},
  };
  for (const auto& c : cases) {
    int w = c.width, h = c.height;
    engine::FitWindowSize(w, h, c.usableWidth, c.usableHeight);
    EXPECT_EQ(w, c.fitWidth) << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(h, c.fitHeight) << c.usableWidth << "x" << c.usableHeight;
  }
}

void ToggleTwice();

TEST(SdlWindowSizeTest, FullscreenCoversTheDisplayAndASecondToggleRestoresTheWindow) {
#if defined(MOTORBIKE_ASAN)
  __lsan_disable();  // the OpenGL driver's own allocations; see render_gl_fixture.h
#endif
  ToggleTwice();
#if defined(MOTORBIKE_ASAN)
  __lsan_enable();
#endif
}

void ToggleTwice() {
  engine::WindowSettings settings;
  settings.width = 320;
  settings.height = 180;
  settings.hidden = true;
  settings.videoDriver = "offscreen";
  std::string error;
  auto window = engine::SdlWindow::Open(settings, error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 core context: " << error;
  testing_support::SkipExitLeakCheck();
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  int x0 = 0, y0 = 0;
  SDL_GetWindowPosition(window->native(), &x0, &y0);
  for (int round = 0; round < 2; ++round) {
    window->ToggleFullscreen();
    EXPECT_TRUE(window->fullscreen());
    int w = 0, h = 0;
    window->WindowSize(w, h);
    EXPECT_EQ(w, display.w) << "round " << round;
    EXPECT_EQ(h, display.h) << "round " << round;
    window->ToggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    window->WindowSize(w, h);
    EXPECT_EQ(w, 320) << "round " << round << ": the second F11 gives the window back";
    EXPECT_EQ(h, 180) << "round " << round;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->native(), &x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
  }
}

}  // namespace
