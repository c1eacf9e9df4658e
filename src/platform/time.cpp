// Game time bookkeeping; the static Time accessors read the current Engine's clock.
#include "platform/time.h"

#include <algorithm>

#include "platform/engine.h"

namespace engine {

// Advances the game clock once per frame and hands out fixed steps until they catch up with it.
// BeginFrame adds the clamped, scaled frame time; repeated TakeFixedStep calls then move
// fixedTime_ forward, and while inFixedStep_ is set the clock reports fixed time and the fixed
// delta.
void Clock::BeginFrame(float unscaledDt, double realNow) {
  unscaledDeltaTime_ = std::clamp(unscaledDt, 0.0f, maximumDeltaTime_);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
  realNow_ = realNow;
  ++frameCount_;
}

bool Clock::TakeFixedStep() {
  // A small tolerance keeps float drift from dropping a step that is due exactly now.
  if (fixedTime_ + fixedDeltaTime_ > time_ + 1e-7) {
    inFixedStep_ = false;
    return false;
  }
  // With steps of 0.02, fixedTime_ at 0.02 and time_ at 0.07, two calls reach 0.04 and 0.06; the
  // third returns false because 0.08 lies ahead. The remainder carries over to later frames.
  fixedTime_ += fixedDeltaTime_;
  inFixedStep_ = true;
  return true;
}

static Clock& clock() { return Engine::current().clock(); }

float Time::deltaTime() { return clock().deltaTime(); }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime(); }
void Time::setFixedDeltaTime(float dt) { clock().setFixedDeltaTime(dt); }
float Time::timeScale() { return clock().timeScale(); }
void Time::setTimeScale(float scale) { clock().setTimeScale(scale); }
float Time::time() { return static_cast<float>(clock().time()); }
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime()); }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().realtimeSinceStartup()); }
float Time::timeSinceLevelLoad() { return static_cast<float>(clock().timeSinceLevelLoad()); }
long Time::frameCount() { return clock().frameCount(); }
int Time::targetFrameRate() { return clock().targetFrameRate(); }
void Time::setTargetFrameRate(int fps) { clock().setTargetFrameRate(fps); }

}  // namespace engine
