// Screen overlays drawn with Dear ImGui over the finished 3D frame (after image effects): the UI toolkit,
// the frame-rate counter. The window's renderer owns the ImGui context and calls DrawAll once per frame
// between ImGui::NewFrame and ImGui::Render; headless nothing calls it. Main thread only.
#pragma once

#include <functional>

namespace engine::overlay {

// width and height: the size ImGui draws in (pixels; points on a high-density display). scale: how much
// larger than at 1280x720 the UI should be; the default font already follows it.
struct OverlayFrame {
  int width;
  int height;
  float scale;
};

using DrawFn = std::function<void(const OverlayFrame&)>;

// Returns an id for Unregister. Functions run in the order they were registered.
int Register(DrawFn fn);
// Safe from inside a DrawFn, its own included; an unknown id is ignored.
void Unregister(int id);
void DrawAll(const OverlayFrame& frame);

}  // namespace engine::overlay
