// Where a frame's time goes. The Engine can time each named phase of every frame (mean and worst over the
// run, for --profile); any code may also open a named zone, whose time adds to a per-name total. Both live
// in the running Engine's Profiler, so a new Engine starts with none.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <string>

#include "platform/frame_phase.h"

namespace engine {

struct ProfileTotal {
  double seconds = 0.0;
  long count = 0;
};

// A phase's time per frame, over the frames run so far.
struct PhaseTiming {
  double totalSeconds = 0.0;  // summed over the frames (s)
  double worstSeconds = 0.0;  // the longest one frame spent in the phase (s)
};

class Profiler {
 public:
  using Clock = std::chrono::steady_clock;

  void AddZone(const char* name, double seconds);
  const std::map<std::string, ProfileTotal, std::less<>>& zones() const { return zones_; }

  // Phase timing costs two clock reads per phase and frame, so it runs only when asked for (--profile).
  void TimePhases(bool on) { timingPhases_ = on; }
  bool timingPhases() const { return timingPhases_; }

  // The Engine's own bookkeeping: a phase may run several times a frame (once per fixed step); its time
  // is summed within the frame, and EndFrame folds the frame into the run's figures.
  void AddPhase(FramePhase phase, double seconds) { frame_[static_cast<size_t>(phase)] += seconds; }
  void EndFrame();

  long frames() const { return frames_; }
  const PhaseTiming& phase(FramePhase phase) const { return phases_[static_cast<size_t>(phase)]; }

 private:
  std::map<std::string, ProfileTotal, std::less<>> zones_;
  std::array<double, kFramePhaseCount> frame_{};
  std::array<PhaseTiming, kFramePhaseCount> phases_{};
  long frames_ = 0;
  bool timingPhases_ = false;
};

// Adds its lifetime to the current Engine's zone of that name (a string literal). Without an Engine it
// measures nothing.
class ProfileZone {
 public:
  explicit ProfileZone(const char* name) : name_(name), start_(Profiler::Clock::now()) {}
  ~ProfileZone();
  ProfileZone(const ProfileZone&) = delete;
  ProfileZone& operator=(const ProfileZone&) = delete;

 private:
  const char* name_;
  Profiler::Clock::time_point start_;
};

}  // namespace engine
