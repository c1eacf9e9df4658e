// The desktop window and its OpenGL 3.3 core context, through SDL2: X11, Wayland, or SDL's offscreen
// driver (EGL) when there is no display. One window at a time; main thread only.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
  std::string title = "Motorbike";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;      // a context without showing a window (tests, benchmarks)
  std::string videoDriver;  // empty: SDL's choice (SDL_VIDEODRIVER is honoured); "offscreen" needs no display
};

class SdlWindow {
 public:
  // The window with its context made current; nullptr and the reason in error when either cannot be made.
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* native() const { return window_; }
  void* glContext() const { return context_; }
  void Swap();
  void DrawableSize(int& width, int& height) const;
  void WindowSize(int& width, int& height) const;
  void ToggleFullscreen();
  bool fullscreen() const;
  // Ties Swap to the display's refresh when that paces frames at targetFps; false when the loop must pace
  // itself by waiting (no vsync, the offscreen driver, or a refresh rate that is no multiple of it).
  bool SyncTo(int targetFps);
  const std::string& driver() const { return driver_; }
  const std::string& glDescription() const { return glDescription_; }

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string driver_;
  std::string glDescription_;
  int syncedFps_ = -1;
  bool synced_ = false;
  // Fullscreen is a borderless window over the whole display, sized by us: without a window manager
  // nobody would resize a window asked to go fullscreen, and the game would draw past its edges.
  bool fullscreen_ = false;
  bool resizable_ = true;
  int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
  void SetFullscreen(bool on);
};

// The largest size of the given shape that fits the usable area (the display less its panels): a window
// bigger than an 800x600 screen would open with its corners off the screen. Unknown areas (0) leave it be.
void FitWindowSize(int& width, int& height, int usableWidth, int usableHeight);

// The swap interval that shows targetFps on a display of refreshHz (1 at 60 Hz, 2 at 120 Hz); 0 when none
// does and frames must be paced by waiting. An unknown refresh rate (0) is taken as 60 Hz.
int ChooseSwapInterval(int refreshHz, int targetFps);

}  // namespace engine
