// Opening the SDL window with an OpenGL 3.3 core context, fullscreen, and pacing by the display.
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Rounds the ratio of refresh to target, then checks that the rounded interval really lands on the
// target. 120 Hz at 60 fps gives 2; 144 Hz at 60 gives 2.4, rounded to 2, but 2 * 60 is 24 short
// of 144, so the result is 0. A target of zero or less means one frame per refresh.
int ChooseSwapInterval(int refreshHz, int targetFps) {
  if (targetFps <= 0) return 1;
  if (refreshHz <= 0) refreshHz = 60;
  int interval = static_cast<int>(std::lround(static_cast<double>(refreshHz) / targetFps));
  // The target is more than twice the refresh rate, so no whole interval can reach it.
  if (interval < 1) return 0;
  // Displays report 59 or 60 for 59.94 Hz: a couple of hertz of slack still paces at the target.
  return std::abs(refreshHz - interval * targetFps) <= 2 ? interval : 0;
}

void FitWindowSize(int& width, int& height, int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0 || width <= 0 || height <= 0) return;
  if (width <= usableWidth && height <= usableHeight) return;
  // The tighter side sets one scale for both, keeping the shape: 1280x720 in 800x560 takes 0.625
  // and becomes 800x450. Rounding down keeps the result inside the area, and the floor of 1 keeps
  // a very thin window from vanishing.
  double scale = std::min(static_cast<double>(usableWidth) / width, static_cast<double>(usableHeight) / height);
  width = std::max(1, static_cast<int>(std::floor(width * scale)));
  height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string& error) {
  // The hint has to come before the video start, which is when SDL picks its driver.
  if (!settings.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return nullptr;
  }
  // From here on an early return destroys w, and its destructor frees whichever of context and
  // window already exist.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int width = settings.width, height = settings.height;
  // The offscreen driver has no screen to fit; its display is a made-up one.
  SDL_Rect usable{};
  if (w->driver_ != "offscreen" && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    FitWindowSize(width, height, usable.w, usable.h);
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                flags);
  if (!w->window_) {
    error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  // Creating the context also makes it current, which the version check and glGetString below
  // depend on.
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // epoxy gives the version as ten times the major plus the minor, so 3.3 is 33 and a context of
  // 31 is reported as "3.1".
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  w->glDescription_ = text(GL_VERSION) + " on " + text(GL_RENDERER) + " (" + w->driver_ + ")";
  SDL_DisableScreenSaver();  // the game never lets the screen sleep
  w->resizable_ = settings.resizable;
  // The window is first made at its ordinary size, so there is a windowed place and size to save
  // and return to.
  if (settings.fullscreen) w->SetFullscreen(true);
  return w;
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL's video stays up for the rest of the process: shutting it down unloads the OpenGL driver, which
  // strands the driver's own allocations, and a later window would load it all again.
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

// These are pixels, for rendering; WindowSize gives SDL's window coordinates, which can be fewer
// on a high-density display.
void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

bool SdlWindow::fullscreen() const { return fullscreen_; }

void SdlWindow::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

void SdlWindow::SetFullscreen(bool on) {
  // Going fullscreen twice would save the fullscreen bounds as the windowed ones and lose the way
  // back.
  if (on == fullscreen_) return;
  if (on) {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds{};
    // Nothing has been touched yet, so a failure leaves the window as it was and fullscreen_ still
    // false.
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
    // Position and size are saved before the border and bounds change; leaving fullscreen restores
    // exactly these.
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowResizable(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, resizable_ ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  fullscreen_ = on;
}

bool SdlWindow::SyncTo(int targetFps) {
  // The same target again returns the stored answer, so repeated calls cost nothing. The display's
  // refresh rate is read again only when the target changes.
  if (targetFps == syncedFps_) return synced_;
  syncedFps_ = targetFps;
  // The offscreen driver accepts a swap interval but never waits for anything.
  int interval = 0;
  if (driver_ != "offscreen") {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    // A display or mode that cannot be read gives 0, which ChooseSwapInterval takes as 60 Hz.
    int refresh = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    interval = ChooseSwapInterval(refresh, targetFps);
  }
  // The driver may refuse an interval, so only an accepted one counts as synced. Otherwise vsync
  // is switched off below, so that Swap does not add its own wait to the loop's pacing.
  synced_ = interval > 0 && SDL_GL_SetSwapInterval(interval) == 0;
  if (!synced_) SDL_GL_SetSwapInterval(0);
  return synced_;
}

}  // namespace engine
