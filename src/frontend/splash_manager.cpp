/*
 * Runs the first scene as one coroutine: set up the screen, wait, decide whether an ad is due,
 * then leave. The presence of the SESSION key splits the first session from later ones, and only
 * later ones can reach the ad. Each path ends in LoadScene, which picks a scene name and starts a
 * second routine that notices a refused load.
 */
#include "frontend/splash_manager.h"

#include "core/constant.h"
#include "core/manager.h"
#include "monetisation/ad_events.h"
#include "monetisation/ads_front.h"
#include "monetisation/remote_config_control.h"
#include "platform/fields.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scenes.h"

using engine::Prefs;

void SplashManager::Describe([[maybe_unused]] engine::FieldTable<SplashManager>& fields) {
  fields.field("textVersion", &SplashManager::textVersion)
      .field("Version", &SplashManager::Version)
      .method("LoadScene", &SplashManager::LoadScene);
}

void SplashManager::Start() { engine::StartCoroutine(*this, StartUp()); }

engine::Routine SplashManager::StartUp() {
  if (textVersion) textVersion->text = Version;
  engine::Engine::current().device().SetScreenNeverSleeps(true);
  engine::Time::setTargetFrameRate(60);
  co_await engine::WaitForSeconds{3.0f};

  if (!Prefs::HasKey(Constant::SESSION)) {
    Prefs::SetInt(Constant::REWARDSS, 1);
    engine::Log("Session one");
    LoadScene();
    co_return;
  }
  Prefs::SetInt(Constant::REWARDSS, 2);
  // The short-circuit keeps the remote switch below from being asked before its configuration has
  // loaded; without a Manager the ad is skipped.
  bool configured = Manager::instance && Manager::instance->loadRemoveConfigSuccess;
  if (configured) engine::Log("load remote config success");
  if (configured && RemoteConfigControl::StartappEnable() != 0) {
    engine::Log("startapp_enable true");
    std::int32_t t = RemoteConfigControl::TimeLoadStartapp();
    // A configured time of 0 becomes 6, so the ad is then asked for about 9 s after the start: 3 s
    // above and 6 s here.
    if (t == 0) t = 6;
    engine::Log("time_load_startapp_" + std::to_string(t));
    co_await engine::WaitForSeconds{static_cast<float>(t)};
    engine::Log("show start ads" + std::to_string(t));
    // The ad's callback may run after the splash has gone, so it holds a Ref and tests it instead
    // of using this directly.
    engine::Ref<SplashManager> self(this);
    ads::ShowAdUnit(
        [self] {
          if (SplashManager* me = self.get()) me->LoadScene();
        },
        Constant::FA_OPENGAME, false);
    co_return;
  }
  LoadScene();
}

void SplashManager::LoadScene() {
  auto& scenes = engine::Engine::current().scenes();
  // Position 0 alone is not enough: with fewer than two scenes in the list the menu is loaded by
  // name.
  std::string next = scenes.buildList().size() > 1 ? scenes.buildList()[1] : std::string(Constant::SCENECHARACTER);
  engine::StartCoroutine(*this, LoadOrFallBack(next));
}

// The player must never be left on the splash: when the scene at position 1 cannot be had, say so and go
// to the menu by name instead.
engine::Routine SplashManager::LoadOrFallBack(std::string next) {
  auto& scenes = engine::Engine::current().scenes();
  scenes.LoadScene(next);
  // The switch happens at the end of this frame and ends this routine with the splash; running on means
  // the scene was refused.
  co_await engine::WaitForNextFrame{};
  engine::Log("SplashManager: the scene \"" + next + "\" did not load");
  // The menu is itself the fallback, so when it was the scene refused there is nothing further to
  // try and the routine ends.
  if (next == Constant::SCENECHARACTER) {
    ad_events::Toast("Could not open the menu");
    co_return;
  }
  ad_events::Toast("Could not open " + next);
  scenes.LoadScene(Constant::SCENECHARACTER);
}
