// The overlay list: draw functions in registration order, which may register and unregister (even
// themselves) while they run.
#include "platform/overlay.h"

#include <algorithm>
#include <utility>

#include "platform/engine.h"

namespace engine::overlay {

struct OverlayList::Entry {
  int id;
  DrawFn fn;
  bool removed = false;
};

OverlayList::OverlayList() = default;
OverlayList::~OverlayList() = default;

int OverlayList::Register(DrawFn fn) {
  entries_.push_back(std::make_unique<Entry>(Entry{nextId_, std::move(fn)}));
  return nextId_++;
}

void OverlayList::Unregister(int id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
  if (it == entries_.end()) return;
  if (drawing_ > 0) {
    (*it)->removed = true;  // swept once no function is running
  } else {
    entries_.erase(it);
  }
}

void OverlayList::DrawAll(const OverlayFrame& frame) {
  ++drawing_;
  // Only those there when the frame began: one registered now draws from the next frame on.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (!e.removed && e.fn) e.fn(frame);
  }
  if (--drawing_ == 0) std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

int Register(DrawFn fn) { return Engine::current().overlays().Register(std::move(fn)); }

void Unregister(int id) {
  if (Engine::exists()) Engine::current().overlays().Unregister(id);
}

void DrawAll(const OverlayFrame& frame) { Engine::current().overlays().DrawAll(frame); }

}  // namespace engine::overlay
