// The Dear ImGui context with its SDL2 and OpenGL3 backends, living as long as the window: each frame it
// runs every registered overlay (platform/overlay.h) and draws the result over the finished 3D frame.
#pragma once

#include <string>

#include "platform/input.h"

struct SDL_Window;
union SDL_Event;

namespace engine::gl {

class ImGuiLayer {
 public:
  // Fonts come from the asset folder's fonts/ or the system's DejaVu fonts, else ImGui's own.
  ImGuiLayer(SDL_Window* window, void* glContext, const std::string& assetDir);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  bool ok() const { return ok_; }
  void ProcessEvent(const SDL_Event& event);
  // Builds and draws this frame's overlays into the bound framebuffer of drawable size. The pointer and
  // its buttons come from the engine's input, so scripted and touch input reach the UI as the mouse does.
  void Frame(const InputState& input, int drawableWidth, int drawableHeight);

 private:
  bool ok_ = false;
  float fontPixels_ = 13.0f;  // the size the atlas holds the main font at
};

// How much larger than at 1280x720 the UI is drawn in a window of this size.
float UiScale(int width, int height);

}  // namespace engine::gl
