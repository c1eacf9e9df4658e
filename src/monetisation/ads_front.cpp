// The front door: forwards to the ad manager when one is alive; without one an interstitial's step runs at
// once and a rewarded video is never ready, so nothing is granted.
#include "monetisation/ads_front.h"

#include "monetisation/ad_events.h"
#include "monetisation/ads_manager.h"

namespace ads {

void ShowAdUnit(std::function<void()> actionDone, const std::string& position, bool ignore_ads_interval) {
  if (AdsManager* manager = AdsManager::instance.get()) {
    manager->ShowAdUnit(std::move(actionDone), position, ignore_ads_interval);
    return;
  }
  if (actionDone) actionDone();
}

void ShowRewardVideo(std::function<void()> actionDone, const std::string& position) {
  if (AdsManager* manager = AdsManager::instance.get()) {
    manager->ShowRewardVideo(std::move(actionDone), position);
    return;
  }
  ad_events::Toast("No internet connection!");
}

void ShowBanner() {
  if (AdsManager* manager = AdsManager::instance.get()) manager->ShowBanner();
}

void HideBanner() {
  if (AdsManager* manager = AdsManager::instance.get()) manager->HideBanner();
}

}  // namespace ads
