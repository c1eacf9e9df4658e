// A headless launch with the persistent services of the splash (Manager, RemoteConfigControl,
// TrackerController, TrackingEvent, AdsManager) on the scripted ad network, configuration client and a
// recording analytics client; Relaunch starts a new run on the same stored data.
#pragma once

#include <algorithm>
#include <string>

#include "core/manager.h"
#include "monetisation/ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/prefs.h"
#include "platform/remote_config.h"
#include "support/scene_fixture.h"

namespace testing_support {

inline const char* kServicesScene = R"({"objects":[
  {"name":"Manager","components":[{"type":"Manager"}]},
  {"name":"RemoteConfigControl","components":[{"type":"RemoteConfigControl"}]},
  {"name":"TrackerController","components":[{"type":"TrackerController"}]},
  {"name":"TrackingEvent","components":[{"type":"TrackingEvent"}]},
  {"name":"AdsManager","components":[{"type":"AdsManager"}]}]})";

class ServicesFixture : public SceneFixture {
 protected:
  static constexpr const char* kInter = "1111111111111111";
  static constexpr const char* kStart = "2222222222222222";
  static constexpr const char* kReward = "3333333333333333";
  static constexpr const char* kBanner = "4444444444444444";

  ServicesFixture() { Install(); }

  // The services as a launch has them: the network initialised, every unit loaded and ready.
  void Launch(bool initialiseNetwork = true) {
    Load(kServicesScene, "Splash");
    Step(1);
    if (!initialiseNetwork) return;
    ads->FinishInitialization();
    StepSeconds(1.1);
    ads->Loaded(engine::AdFormat::Interstitial, kInter);
    ads->Loaded(engine::AdFormat::Interstitial, kStart);
    ads->Loaded(engine::AdFormat::Rewarded, kReward);
  }

  // A new run of the program on the same stored data.
  void Relaunch() {
    auto entries = engine().prefs().Entries();
    Restart();
    for (const auto& [key, value] : entries) {
      std::visit(
          [&, k = key](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int32_t>) engine().prefs().SetInt(k, v);
            if constexpr (std::is_same_v<V, float>) engine().prefs().SetFloat(k, v);
            if constexpr (std::is_same_v<V, std::string>) engine().prefs().SetString(k, v);
          },
          value);
    }
    Install();
  }

  AdsManager& manager() { return *AdsManager::instance; }
  std::vector<std::string> Events() { return analytics->EventNames(); }
  size_t CountEvent(const std::string& name) {
    auto names = analytics->EventNames();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  bool Logged(const std::string& line) {
    return std::find(device().logLines.begin(), device().logLines.end(), line) != device().logLines.end();
  }
  // Log lines from index `from` on.
  std::vector<std::string> LogSince(size_t from) {
    const auto& lines = device().logLines;
    return {lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end()};
  }

  engine::ScriptedAdNetwork* ads = nullptr;
  engine::ScriptedRemoteConfig* config = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;

 private:
  // Every run's Engine gets the settings and scripted services, as the program's set-up gives them.
  void Install() {
    engine::AdSettings settings;
    settings.sdkKey = std::string(86, 'k');
    settings.interstitialAdUnitId = kInter;
    settings.interstitialStartAdsUnitId = kStart;
    settings.rewardedAdUnitId = kReward;
    settings.bannerAdUnitId = kBanner;
    engine::SetCurrentAdSettings(settings);
    auto a = std::make_unique<engine::ScriptedAdNetwork>();
    ads = a.get();
    engine().SetAds(std::move(a));
    auto c = std::make_unique<engine::ScriptedRemoteConfig>();
    config = c.get();
    engine().SetRemoteConfig(std::move(c));
    auto r = std::make_unique<engine::RecordingAnalytics>();
    analytics = r.get();
    engine().SetAnalytics(std::move(r));
  }
};

}  // namespace testing_support
