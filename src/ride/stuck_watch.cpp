/*
 * Two clocks run side by side on grounded steps, and either one reaching kSeconds reports the bike
 * stuck.
 */
#include "ride/stuck_watch.h"

bool StuckWatch::Step(float dt, float upDot, bool airborne, float along, bool pushing) {
  if (!started_ || airborne) {
    // In the air nothing counts; on landing both clocks start from here.
    side_ = 0.0f;
    still_ = 0.0f;
    best_ = along;
    started_ = !airborne;
    return false;
  }
  side_ = upDot < kSideUpDot ? side_ + dt : 0.0f;
  // Progress is measured from the best mark, so slow creeping adds up: from 10 m, 10.5 is still no
  // progress, 10.6 is.
  if (along > best_ + kProgressMetres || !pushing) {
    best_ = along;
    still_ = 0.0f;
  } else {
    still_ += dt;
  }
  if (side_ >= kSeconds || still_ >= kSeconds) {
    Reset();
    return true;
  }
  return false;
}

void StuckWatch::Reset() {
  side_ = 0.0f;
  still_ = 0.0f;
  started_ = false;
}
