// The tick. Its order is documented in README.md beside this file; keep the two in step.
#include "platform/engine.h"

#include <cassert>
#include <iostream>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/profile.h"
#include "platform/remote_config.h"
#include "platform/tween.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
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
  subsystems_.clear();
  g_current = nullptr;
}

Engine& Engine::current() {
  assert(g_current && "no Engine exists");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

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

void Engine::Frame(float unscaledDt, double realNow) {
  ProfileZone zone("Frame");
  clock_.BeginFrame(unscaledDt, realNow);
  // 1. input
  input_->BeginFrame();
  ForEachSubsystem([](Subsystem& s) { s.FrameStart(); });
  input_->UpdateAxes(clock_.unscaledDeltaTime());
  // 1b. what the services' threads handed over
  ads_->Update(clock_.realtimeSinceStartup());
  posts_.Drain();
  world_->RunPendingStarts();
  // 2. fixed steps due on the scaled clock
  while (clock_.TakeFixedStep()) {
    world_->FixedUpdatePass();
    {
      ProfileZone physics("PhysicsStep");
      ForEachSubsystem([this](Subsystem& s) { s.PhysicsStep(clock_.fixedDeltaTime()); });
    }
    ForEachSubsystem([](Subsystem& s) { s.DeliverContacts(); });
  }
  clock_.EndFixedSteps();
  // 3. Update, routines, tweens
  world_->RunPendingStarts();
  world_->UpdatePass();
  routines_->Tick();
  tweens_->Advance(clock_.deltaTime(), clock_.unscaledDeltaTime());
  // 4. LateUpdate
  world_->LateUpdatePass();
  // 4b. poses: clips sampled and blended, then pose modifiers
  ForEachSubsystem([](Subsystem& s) { s.Animate(); });
  // 5. rendering, image effects and UI
  ForEachSubsystem([](Subsystem& s) { s.Render(); });
  // 6. removals, then a pending scene switch
  world_->FlushDestroyed();
  scenes_->Tick();
  ForEachSubsystem([](Subsystem& s) { s.FrameEnd(); });
}

void Engine::StepFrames(int count) {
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
