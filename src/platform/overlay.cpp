// The overlay registry: drawers in the order they registered.
#include "platform/overlay.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine::overlay {
namespace {

struct Entry {
  int id;
  DrawFn draw;
  bool live = true;  // cleared by Unregister; the entry itself goes when no drawing is under way
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
// Drawers registered while drawing wait here, so the list being walked never changes under a caller.
std::vector<Entry>& Arrivals() {
  static std::vector<Entry> arrivals;
  return arrivals;
}
int g_nextId = 1;
int g_drawing = 0;

void Compact() {
  auto& entries = Entries();
  for (auto& arrival : Arrivals()) entries.push_back(std::move(arrival));
  Arrivals().clear();
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.live; }), entries.end());
}

}  // namespace

int Register(DrawFn draw) {
  int id = g_nextId++;
  (g_drawing > 0 ? Arrivals() : Entries()).push_back({id, std::move(draw)});
  return id;
}

void Unregister(int id) {
  for (auto* list : {&Entries(), &Arrivals()})
    for (auto& entry : *list)
      if (entry.id == id) entry.live = false;
  if (g_drawing == 0) Compact();
}

void DrawAll(const OverlayFrame& frame) {
  ++g_drawing;
  for (auto& entry : Entries())
    if (entry.live) entry.draw(frame);
  if (--g_drawing == 0) Compact();
}

}  // namespace engine::overlay
