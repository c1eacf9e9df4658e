// Seconds since 1970 by the wall clock, for what is stamped or compared across launches (stored events,
// a server's retry-after); game time lives in time.h.
#pragma once

#include <chrono>

namespace engine {

inline double WallClockSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
