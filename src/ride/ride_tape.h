// RideTape: the rider's inputs of one run, one entry per physics step: the touch handler values the bike
// reads (accelFwd, accelBack, steerAmount). Recorded with --record, played back with --replay; the run is
// deterministic, so the same tape rides the same ride. Stored as JSON with runs of equal steps folded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TapeStep {
  float accelFwd = 0.0f;
  float accelBack = 0.0f;
  float steerAmount = 0.0f;
  bool operator==(const TapeStep&) const = default;
};

class RideTape {
 public:
  std::string mode;    // "free" or "stunt"
  int level = 0;       // 1-based level number
  float fixedStep = 0.0f;  // seconds per step the tape was recorded at
  std::vector<TapeStep> steps;

  // Values are kept to a thousandth so the tape in the file is exactly what was ridden.
  static float Quantise(float v);

  std::string ToJson() const;
  // False with the reason in error when the text is not a tape (untrusted file).
  bool FromJson(const std::string& text, std::string& error);
  bool Save(const std::string& file, std::string& error) const;
  bool Load(const std::string& file, std::string& error);
};
