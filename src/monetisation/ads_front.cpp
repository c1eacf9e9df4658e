// The no-ad-manager behaviour of the ad requests. The ad manager replaces it once it is alive.
#include "monetisation/ads_front.h"

#include "core/manager.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace ads {

void ShowAdUnit(std::function<void()> actionDone, const std::string& /*position*/, bool /*ignore_ads_interval*/) {
  if (actionDone) actionDone();
}

void ShowRewardVideo(std::function<void()> /*actionDone*/, const std::string& /*position*/) {
  const std::string text = "No internet connection!";
  if (Manager::instance) {
    Manager::instance->ShowMessage(text);
  } else {
    auto& engine = engine::Engine::current();
    engine.device().ShowToast(text, engine.clock().realtimeSinceStartup());
  }
}

void ShowBanner() {}
void HideBanner() {}

}  // namespace ads
