// StuckWatch: decides when a ridden bike needs putting back on the track: lying on its side or back for
// 3 s, or 3 s without progress along the track while the rider asks it to move (a rider waiting at the
// start is not stuck). Time in the air never counts (a long jump is neither), and landing starts both
// clocks afresh.
#pragma once

class StuckWatch {
 public:
  static constexpr float kSeconds = 3.0f;        // how long either state lasts before a respawn
  static constexpr float kProgressMetres = 0.5f;  // forward movement that counts as progress
  static constexpr float kSideUpDot = 0.5f;       // the bike's up below this (60 degrees of lean) is on its side

  // One physics step of dt seconds. upDot: the bike's up vector against the world's up (1 upright, 0 on
  // its side, -1 on its back); airborne: off the ground; along: metres along the track; pushing: throttle
  // or brake held. True once the bike is stuck; then it starts over.
  bool Step(float dt, float upDot, bool airborne, float along, bool pushing);
  void Reset();

  float sideSeconds() const { return side_; }
  float stillSeconds() const { return still_; }

 private:
  float side_ = 0.0f;
  float still_ = 0.0f;
  float best_ = 0.0f;  // where the bike stood at the last progress (m)
  bool started_ = false;
};
