// The overlay registry: draw functions in registration order, which may register and unregister (even
// themselves) while they run.
#include "platform/overlay.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace engine::overlay {
namespace {

// Entries live on the heap so that a function running while the list grows is never moved.
struct Entry {
  int id;
  DrawFn fn;
  bool removed = false;
};

struct Registry {
  std::vector<std::unique_ptr<Entry>> entries;
  int nextId = 1;
  int drawing = 0;
};

Registry& Get() {
  static Registry registry;
  return registry;
}

}  // namespace

int Register(DrawFn fn) {
  Registry& r = Get();
  r.entries.push_back(std::make_unique<Entry>(Entry{r.nextId, std::move(fn)}));
  return r.nextId++;
}

void Unregister(int id) {
  Registry& r = Get();
  auto it = std::find_if(r.entries.begin(), r.entries.end(), [id](const auto& e) { return e->id == id; });
  if (it == r.entries.end()) return;
  if (r.drawing > 0) {
    (*it)->removed = true;  // swept once no function is running
  } else {
    r.entries.erase(it);
  }
}

void DrawAll(const OverlayFrame& frame) {
  Registry& r = Get();
  ++r.drawing;
  // Only those there when the frame began: one registered now draws from the next frame on.
  size_t count = r.entries.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *r.entries[i];
    if (!e.removed && e.fn) e.fn(frame);
  }
  if (--r.drawing == 0) std::erase_if(r.entries, [](const auto& e) { return e->removed; });
}

}  // namespace engine::overlay
