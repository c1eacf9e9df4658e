// The Engine ties the engine layer together and runs the tick (the order is written down in README.md).
// One Engine exists at a time; game code reaches it through Engine::current() or the static accessors
// (Time, Scenes, Input, Prefs, ...). Everything runs on the main thread; other threads
// only Post work to it.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/frame_phase.h"
#include "platform/profile.h"
#include "platform/post_queue.h"
#include "platform/routines.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "platform/world.h"

namespace engine {

class AdNetwork;
class AnalyticsClient;
class AudioClipLibrary;
struct AdSettings;
struct RenderState;
namespace overlay {
class OverlayList;
}
class Engine;
class ComponentRegistry;
class Device;
class RemoteConfigClient;
class InputState;
class PrefStore;
class TweenSystem;

// A facility with a place in the frame: physics, renderer, UI, audio, input sources. The program installs
// each one once (app::InstallSubsystems), naming the phases it runs in; within a phase, subsystems run in
// the order they were installed.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Called in each phase the subsystem was installed for.
  virtual void RunPhase(FramePhase /*phase*/, Engine& /*engine*/) {}
};

// Code asked for a subsystem that the program (or the test) did not install.
class MissingSubsystem : public std::logic_error {
 public:
  using std::logic_error::logic_error;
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
  Profiler& profiler() { return profiler_; }
  // State of the engine's facilities, one set per Engine so a new one starts fresh.
  RenderState& render() { return *render_; }
  overlay::OverlayList& overlays() { return *overlays_; }
  AudioClipLibrary& clips() { return *clips_; }
  AdSettings& adSettings() { return *adSettings_; }
  layers::LayerNames& layerNames() { return layerNames_; }
  AdNetwork& ads() { return *ads_; }
  RemoteConfigClient& remoteConfig() { return *remoteConfig_; }
  // Where worker threads hand their results to the main thread; drained in the PostQueue phase (README.md).
  PostQueue& posts() { return posts_; }
  // The defaults are an in-memory store, the scripted device, a recording analytics client and the
  // scripted ad network and configuration client; the app swaps in the real ones.
  void SetPrefs(std::unique_ptr<PrefStore> prefs);
  void SetDevice(std::unique_ptr<Device> device);
  void SetAnalytics(std::unique_ptr<AnalyticsClient> analytics);
  void SetAds(std::unique_ptr<AdNetwork> ads);
  void SetRemoteConfig(std::unique_ptr<RemoteConfigClient> remoteConfig);

  // Installs a subsystem to run in the given phases (none: a service code looks up). Once per type, and
  // never while a frame runs, so the order of a phase is the order of the program's install list.
  template <class T>
  T& Install(std::unique_ptr<T> made, std::initializer_list<FramePhase> phases) {
    T& ref = *made;
    CheckInstall(typeid(T), subsystem<T>() != nullptr);
    for (FramePhase phase : phases) phases_[static_cast<size_t>(phase)].push_back(&ref);
    subsystems_.push_back(std::move(made));
    found_.clear();  // a type found missing, or a base class, may be this one now
    return ref;
  }
  // The installed subsystem of type T, or nullptr. Every ray and many components ask for theirs each
  // step, so what a look through the subsystems found is kept for the type until the next install.
  template <class T>
  T* subsystem() const {
    const size_t slot = SubsystemSlot<T>();
    if (slot < found_.size() && found_[slot].known) return static_cast<T*>(found_[slot].subsystem);
    T* t = nullptr;
    for (const auto& s : subsystems_)
      if ((t = dynamic_cast<T*>(s.get()))) break;
    if (keepFound_) {
      if (slot >= found_.size()) found_.resize(slot + 1);
      found_[slot] = {static_cast<void*>(t), true};
    }
    return t;
  }
  // The installed subsystem of type T; MissingSubsystem, naming it, when there is none.
  template <class T>
  T& Require() const {
    if (T* t = subsystem<T>()) return *t;
    ThrowMissing(typeid(T));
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
  void RunPhase(FramePhase phase);
  void CheckInstall(const std::type_info& type, bool installed) const;
  [[noreturn]] static void ThrowMissing(const std::type_info& type);

  EngineOptions options_;
  Clock clock_;
  Profiler profiler_;
  layers::LayerNames layerNames_;
  std::unique_ptr<RenderState> render_;
  std::unique_ptr<overlay::OverlayList> overlays_;
  std::unique_ptr<AudioClipLibrary> clips_;
  std::unique_ptr<AdSettings> adSettings_;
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
  // subsystem<T>()'s answers by a number each type is given on its first lookup (T* as void*).
  struct Found {
    void* subsystem = nullptr;
    bool known = false;
  };
  mutable std::vector<Found> found_;
  bool keepFound_ = true;  // off while the subsystems are torn down, when answers go stale as they are asked
  static size_t NextSubsystemSlot();
  template <class T>
  static size_t SubsystemSlot() {
    static const size_t slot = NextSubsystemSlot();
    return slot;
  }
  std::array<std::vector<Subsystem*>, kFramePhaseCount> phases_;
  bool inFrame_ = false;
  double simulatedRealTime_ = 0.0;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitSent_ = false;
};

// Log line to the engine's log (the device's log output).
void Log(const std::string& line);

}  // namespace engine
