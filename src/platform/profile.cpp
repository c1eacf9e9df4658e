// Profile zone totals, keyed by the zone's name (a string literal, so the key is built once per name), and
// the per-phase figures of the frames.
#include "platform/profile.h"

#include <algorithm>

#include "platform/engine.h"

namespace engine {

void Profiler::AddZone(const char* name, double seconds) {
  auto it = zones_.find(std::string_view(name));
  if (it == zones_.end()) it = zones_.emplace(name, ProfileTotal{}).first;  // once per zone name
  it->second.seconds += seconds;
  ++it->second.count;
}

void Profiler::EndFrame() {
  for (size_t i = 0; i < frame_.size(); ++i) {
    phases_[i].totalSeconds += frame_[i];
    phases_[i].worstSeconds = std::max(phases_[i].worstSeconds, frame_[i]);
    frame_[i] = 0.0;
  }
  ++frames_;
}

ProfileZone::~ProfileZone() {
  if (!Engine::exists()) return;
  Engine::current().profiler().AddZone(name_, std::chrono::duration<double>(Profiler::Clock::now() - start_).count());
}

}  // namespace engine
