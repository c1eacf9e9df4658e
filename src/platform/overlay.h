// Screen overlays drawn with Dear ImGui over the finished 3D frame (after image effects): the UI toolkit,
// the frame-rate counter. The window's renderer owns the ImGui context and calls DrawAll once per frame
// between ImGui::NewFrame and ImGui::Render; headless nothing calls it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine::overlay {

// width and height: the size ImGui draws in (pixels; points on a high-density display). scale: how much
// larger than at 1280x720 the UI should be; the default font already follows it.
struct OverlayFrame {
  int width;
  int height;
  float scale;
};

using DrawFn = std::function<void(const OverlayFrame&)>;

// The draw functions of one Engine (Engine::overlays()), in registration order.
class OverlayList {
 public:
  OverlayList();
  ~OverlayList();
  OverlayList(const OverlayList&) = delete;
  OverlayList& operator=(const OverlayList&) = delete;

  int Register(DrawFn fn);
  void Unregister(int id);
  void DrawAll(const OverlayFrame& frame);

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;  // on the heap: a running function is never moved
  int nextId_ = 1;
  int drawing_ = 0;
};

// The current Engine's list. Register returns an id for Unregister; functions run in the order they were
// registered. Unregister is safe from inside a DrawFn, its own included; an unknown id, or no Engine, is
// ignored.
int Register(DrawFn fn);
void Unregister(int id);
void DrawAll(const OverlayFrame& frame);

}  // namespace engine::overlay
