// The tick. Its order is documented in README.md beside this file; keep the two in step.
#include "platform/engine.h"

#include <atomic>
#include <cassert>
#include <cxxabi.h>
#include <cstdlib>
#include <iostream>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/post_queue.h"
#include "platform/prefs.h"
#include "platform/profile.h"
#include "platform/render_state.h"
#include "platform/remote_config.h"
#include "platform/tween.h"

namespace engine {
namespace {

// The running Engine: the one process-wide pointer, through which the static accessors reach it.
Engine* g_current = nullptr;

// FramePhaseName indexes this table by the enum's value, so the names must stay in FramePhase
// order. A missing entry would compile and leave a null pointer at the end.
constexpr std::array<const char*, kFramePhaseCount> kPhaseNames = {
    "input", "fixed_step", "physics", "contacts", "update", "routines", "tweens", "late_update",
    "post_queue", "animation", "render", "ui", "end_of_frame"};

// The demangler allocates its result with malloc, so the text is copied before it is freed. If
// demangling fails, the raw type name is used.
std::string Readable(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

// Times one phase of the frame into the profiler, when it is timing phases.
class PhaseZone {
 public:
  // Construction notes the start and destruction adds the elapsed time, so a zone covers exactly
  // its enclosing block. A phase may be added several times in a frame: with three fixed steps,
  // FixedStep is added four times, once for the pending starts and once per step.
  PhaseZone(Profiler& profiler, FramePhase phase) : profiler_(profiler), phase_(phase) {
    if (profiler_.timingPhases()) start_ = Profiler::Clock::now();
  }
  ~PhaseZone() {
    if (profiler_.timingPhases())
      profiler_.AddPhase(phase_, std::chrono::duration<double>(Profiler::Clock::now() - start_).count());
  }
  PhaseZone(const PhaseZone&) = delete;
  PhaseZone& operator=(const PhaseZone&) = delete;

 private:
  Profiler& profiler_;
  FramePhase phase_;
  Profiler::Clock::time_point start_{};
};

// A frame that ends by an exception still ends: subsystems may be installed again afterwards.
class InFrame {
 public:
  // CheckInstall reads this flag to refuse installations during a frame.
  explicit InFrame(bool& flag) : flag_(flag) { flag_ = true; }
  ~InFrame() { flag_ = false; }
  InFrame(const InFrame&) = delete;
  InFrame& operator=(const InFrame&) = delete;

 private:
  bool& flag_;
};

}  // namespace

const char* FramePhaseName(FramePhase phase) { return kPhaseNames[static_cast<size_t>(phase)]; }

// In-memory, recording and scripted services stand in from the start, so the accessors have
// something to return before any setter runs. g_current is set only in the body, so code running
// during member construction cannot use Engine::current(); SceneManager is handed *this instead.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      layerNames_(layers::BuiltInNames()),
      render_(std::make_unique<RenderState>()),
      overlays_(std::make_unique<overlay::OverlayList>()),
      clips_(std::make_unique<AudioClipLibrary>()),
      adSettings_(std::make_unique<AdSettings>()),
      prefs_(std::make_unique<MemoryPrefStore>()),
      device_(std::make_unique<ScriptedDevice>()),
      analytics_(std::make_unique<RecordingAnalytics>()),
      ads_(std::make_unique<ScriptedAdNetwork>()),
      remoteConfig_(std::make_unique<ScriptedRemoteConfig>()),
      components_(std::make_unique<ComponentRegistry>()),
      input_(std::make_unique<InputState>()),
      world_(std::make_unique<World>()),
      routines_(std::make_unique<RoutineScheduler>(clock_)),
      tweens_(std::make_unique<TweenSystem>()),
      templates_(std::make_unique<TemplateLibrary>(options_.assetDir + "/templates")),
      scenes_(std::make_unique<SceneManager>(*this, options_.assetDir + "/scenes")) {
  assert(!g_current && "only one Engine at a time");
  g_current = this;
}

Engine::~Engine() {
  // Subsystems hold engine-side objects (bodies, textures) that components may still point at: tear the
  // world down first, then the facilities, while Engine::current() is still valid.
  world_.reset();
  routines_.reset();
  tweens_.reset();
  keepFound_ = false;
  found_.clear();
  subsystems_.clear();
  // Members not reset above are destroyed after this line, when exists() is already false and Log
  // writes to standard error.
  g_current = nullptr;
}

// Slots count up from 0 for the whole process, not per Engine, so a later Engine does not restart
// the numbering. The atomic keeps numbers distinct even if two threads ask at once.
size_t Engine::NextSubsystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

// Code that may run without an Engine must check exists() first, as Log does.
Engine& Engine::current() {
  assert(g_current && "no Engine exists");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

// As in the four setters below, null is ignored so the service pointer is never emptied. A
// replacement destroys the old object at once, so references to it must not be kept across the
// call.
void Engine::SetPrefs(std::unique_ptr<PrefStore> prefs) {
  if (prefs) prefs_ = std::move(prefs);
}

void Engine::SetDevice(std::unique_ptr<Device> device) {
  if (device) device_ = std::move(device);
}

void Engine::SetAnalytics(std::unique_ptr<AnalyticsClient> analytics) {
  if (analytics) analytics_ = std::move(analytics);
}

void Engine::SetAds(std::unique_ptr<AdNetwork> ads) {
  if (ads) ads_ = std::move(ads);
}

void Engine::SetRemoteConfig(std::unique_ptr<RemoteConfigClient> remoteConfig) {
  if (remoteConfig) remoteConfig_ = std::move(remoteConfig);
}

// The frame check comes first, so a duplicate installed mid-frame is reported as the former.
void Engine::CheckInstall(const std::type_info& type, bool installed) const {
  if (inFrame_) throw std::logic_error("subsystem " + Readable(type) + " installed while a frame runs");
  if (installed) throw std::logic_error("subsystem " + Readable(type) + " installed twice");
}

void Engine::ThrowMissing(const std::type_info& type) {
  throw MissingSubsystem("no " + Readable(type) + " is installed: the program installs its subsystems in "
                         "app::InstallSubsystems, a test through its fixture");
}

void Engine::RunPhase(FramePhase phase) {
  for (Subsystem* s : phases_[static_cast<size_t>(phase)]) s->RunPhase(phase, *this);
}

// Within most phases the engine's own work runs first and the subsystems registered for that phase
// follow. The order of the blocks is what later phases rely on.
void Engine::Frame(float unscaledDt, double realNow) {
  ProfileZone zone("Frame");
  InFrame inFrame(inFrame_);
  clock_.BeginFrame(unscaledDt, realNow);
  {
    PhaseZone timed(profiler_, FramePhase::Input);
    input_->BeginFrame();
    RunPhase(FramePhase::Input);
    // Axes are updated after the subsystems' input phase, so they see the keys set in this frame.
    // They use unscaled time, so the time scale does not affect them.
    input_->UpdateAxes(clock_.unscaledDeltaTime());
  }
  {
    PhaseZone timed(profiler_, FramePhase::FixedStep);
    // This runs even in a frame that takes no fixed step, and ahead of the first FixedUpdatePass
    // in one that does.
    world_->RunPendingStarts();
  }
  // A frame may take no step, one or several; each runs its physics and then its contacts before
  // the next begins.
  while (clock_.TakeFixedStep()) {
    {
      PhaseZone timed(profiler_, FramePhase::FixedStep);
      world_->FixedUpdatePass();
      RunPhase(FramePhase::FixedStep);
    }
    {
      PhaseZone timed(profiler_, FramePhase::Physics);
      ProfileZone physics("PhysicsStep");
      RunPhase(FramePhase::Physics);
    }
    PhaseZone timed(profiler_, FramePhase::Contacts);
    RunPhase(FramePhase::Contacts);
  }
  clock_.EndFixedSteps();
  {
    PhaseZone timed(profiler_, FramePhase::Update);
    // Starts are run again for whatever became pending during the fixed steps, ahead of
    // UpdatePass.
    world_->RunPendingStarts();
    world_->UpdatePass();
    RunPhase(FramePhase::Update);
  }
  {
    PhaseZone timed(profiler_, FramePhase::Routines);
    routines_->Tick();
    RunPhase(FramePhase::Routines);
  }
  {
    PhaseZone timed(profiler_, FramePhase::Tweens);
    tweens_->Advance(clock_.deltaTime(), clock_.unscaledDeltaTime());
    RunPhase(FramePhase::Tweens);
  }
  {
    PhaseZone timed(profiler_, FramePhase::LateUpdate);
    world_->LateUpdatePass();
    RunPhase(FramePhase::LateUpdate);
  }
  {
    PhaseZone timed(profiler_, FramePhase::PostQueue);
    // The ad network is updated before the drain, so notifications it posts here can reach the
    // listener in this same frame.
    ads_->Update(clock_.realtimeSinceStartup());
    posts_.Drain();
    RunPhase(FramePhase::PostQueue);
  }
  {
    PhaseZone timed(profiler_, FramePhase::Animation);
    RunPhase(FramePhase::Animation);
  }
  {
    PhaseZone timed(profiler_, FramePhase::Render);
    RunPhase(FramePhase::Render);
  }
  {
    PhaseZone timed(profiler_, FramePhase::Ui);
    RunPhase(FramePhase::Ui);
  }
  {
    PhaseZone timed(profiler_, FramePhase::EndOfFrame);
    // Destroyed objects are flushed only now, after the render and UI phases, and before the scene
    // manager ticks.
    world_->FlushDestroyed();
    scenes_->Tick();
    RunPhase(FramePhase::EndOfFrame);
  }
  // Every PhaseZone has closed by here, so the profiler has all the phase times before it ends the
  // frame.
  if (profiler_.timingPhases()) profiler_.EndFrame();
}

void Engine::StepFrames(int count) {
  // A quit requested during a frame lets that frame finish and stops the next. simulatedRealTime_
  // carries on across calls, so two calls of 5 frames advance it as one call of 10 does.
  for (int i = 0; i < count && !quitRequested_; ++i) {
    simulatedRealTime_ += kHeadlessFrame;
    Frame(kHeadlessFrame, simulatedRealTime_);
  }
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  world_->BroadcastApplicationPause(paused);
}

void Engine::Quit() {
  quitRequested_ = true;
  if (quitSent_) return;
  // The flag is set before the broadcast, so a component that calls Quit from its handler does not
  // start a second one.
  quitSent_ = true;
  world_->BroadcastApplicationQuit();
}

void Log(const std::string& line) {
  if (Engine::exists()) {
    Engine::current().device().Log(line);
  } else {
    std::cerr << line << '\n';
  }
}

}  // namespace engine
