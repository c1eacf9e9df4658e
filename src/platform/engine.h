// The Engine ties the engine layer together and runs the tick (the order is written down in README.md).
// One Engine exists at a time; game code reaches it through Engine::current() or the static accessors
// (Time, Scenes, Input, Prefs, ...). Everything runs on the main thread.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/post_queue.h"
#include "platform/routines.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "platform/world.h"

namespace engine {

class AdNetwork;
class AnalyticsClient;
class ComponentRegistry;
class Device;
class RemoteConfigClient;
class InputState;
class PrefStore;
class TweenSystem;

// A facility with a place in the tick: physics, renderer, UI, audio, input sources. Each hook is optional.
// The Engine owns its subsystems and calls them in the order they were added.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void FrameStart() {}                 // before anything else: sample input
  virtual void PhysicsStep(float /*dt*/) {}    // after the FixedUpdate pass of each fixed step
  virtual void DeliverContacts() {}            // after PhysicsStep: trigger and collision notifications
  virtual void Animate() {}                    // after LateUpdate: poses for drawing (clips, then IK)
  virtual void Render() {}                     // after Animate
  virtual void FrameEnd() {}                   // after objects are removed and scenes switched
};

struct EngineOptions {
  std::string assetDir = MOTORBIKE_ASSET_DIR;
  bool headless = true;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  const EngineOptions& options() const { return options_; }
  World& world() { return *world_; }
  Clock& clock() { return clock_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenSystem& tweens() { return *tweens_; }
  SceneManager& scenes() { return *scenes_; }
  TemplateLibrary& templates() { return *templates_; }
  // The component types scene data may name; empty until the program registers its folders' types.
  ComponentRegistry& components() { return *components_; }
  InputState& input() { return *input_; }
  PrefStore& prefs() { return *prefs_; }
  Device& device() { return *device_; }
  AnalyticsClient& analytics() { return *analytics_; }
  AdNetwork& ads() { return *ads_; }
  RemoteConfigClient& remoteConfig() { return *remoteConfig_; }
  // Where worker threads hand their results to the main thread; drained once a frame (README.md).
  PostQueue& posts() { return posts_; }
  // The defaults are an in-memory store, the scripted device, a recording analytics client and the
  // scripted ad network and configuration client; the app swaps in the real ones.
  void SetPrefs(std::unique_ptr<PrefStore> prefs);
  void SetDevice(std::unique_ptr<Device> device);
  void SetAnalytics(std::unique_ptr<AnalyticsClient> analytics);
  void SetAds(std::unique_ptr<AdNetwork> ads);
  void SetRemoteConfig(std::unique_ptr<RemoteConfigClient> remoteConfig);

  template <class T>
  T& AddSubsystem(std::unique_ptr<T> subsystem) {
    T& ref = *subsystem;
    subsystems_.push_back(std::move(subsystem));
    return ref;
  }
  template <class T>
  T* subsystem() const {
    for (const auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // One frame of unscaledDt seconds at real time realNow (seconds since start).
  void Frame(float unscaledDt, double realNow);
  // Headless frames of exactly 1/60 s, with real time simulated from the same steps.
  void StepFrames(int count);
  static constexpr float kHeadlessFrame = 1.0f / 60.0f;

  // The application went to the background (true) or came back (false).
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // Sends the quit notification once and asks the loop to stop.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  // By index: a hook may add a subsystem (audio and UI create theirs on first use), which must not
  // invalidate the loop that is running.
  template <class Fn>
  void ForEachSubsystem(Fn fn) {
    for (size_t i = 0; i < subsystems_.size(); ++i) fn(*subsystems_[i]);
  }

  EngineOptions options_;
  Clock clock_;
  PostQueue posts_;  // before the services, which may post until they are gone
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<AnalyticsClient> analytics_;
  std::unique_ptr<AdNetwork> ads_;
  std::unique_ptr<RemoteConfigClient> remoteConfig_;
  std::unique_ptr<ComponentRegistry> components_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<World> world_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<TemplateLibrary> templates_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  double simulatedRealTime_ = 0.0;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitSent_ = false;
};

// Log line to the engine's log (the device's log output).
void Log(const std::string& line);

}  // namespace engine
