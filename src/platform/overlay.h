// Things drawn over the 3D frame with Dear ImGui (the UI toolkit, debug read-outs). The window owns the ImGui
// context and its frame; it calls DrawAll between ImGui::NewFrame and ImGui::Render. Main thread only.
#pragma once

#include <functional>

namespace engine::overlay {

// width and height: the display in ImGui coordinates; scale: framebuffer pixels per ImGui coordinate.
struct OverlayFrame { int width; int height; float scale; };
using DrawFn = std::function<void(const OverlayFrame&)>;

int Register(DrawFn);       // returns an id
void Unregister(int id);
void DrawAll(const OverlayFrame&);  // called by the window between ImGui::NewFrame and ImGui::Render

}  // namespace engine::overlay
