// Game time: the frame step, the fixed physics step, time scale, the game clock, level time and real time.
#pragma once

namespace engine {

// The clock of one Engine. Headless runs feed it fixed frame steps and a simulated real time, so every
// run is repeatable; a windowed run feeds it wall-clock values.
class Clock {
 public:
  // Starts a frame of unscaledDt seconds (clamped to maximumDeltaTime) at real time realNow.
  void BeginFrame(float unscaledDt, double realNow);
  // True while another fixed step is due on the scaled clock; advances fixedTime by one step each call.
  bool TakeFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }
  void LevelLoaded() { levelStart_ = time_; }

  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0.0001f ? dt : 0.0001f; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  double realtimeSinceStartup() const { return realNow_; }
  double timeSinceLevelLoad() const { return time() - levelStart_; }
  long frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  double realNow_ = 0.0;
  double levelStart_ = 0.0;
  long frameCount_ = 0;
  int targetFrameRate_ = -1;
  bool inFixedStep_ = false;
};

// The current Engine's clock, read the way the game's components read it.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float dt);
  static float timeScale();
  static void setTimeScale(float scale);
  static float time();  // the game clock, seconds
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static long frameCount();
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
};

}  // namespace engine
