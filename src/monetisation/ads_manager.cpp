// Start-up, the two interstitial units, the interval gate and the banner.
#include "monetisation/ads_manager.h"

#include <algorithm>
#include <cmath>

#include "core/constant.h"
#include "core/manager.h"
#include "monetisation/ad_events.h"
#include "monetisation/remote_config_control.h"
#include "monetisation/tracking_event.h"
#include "platform/fields.h"
#include "platform/device.h"
#include "platform/engine.h"

using engine::AdFormat;
using ad_events::Send;

void AdsManager::Describe([[maybe_unused]] engine::FieldTable<AdsManager>& fields) {
  // Delayed calls name their target by string, as in Invoke("DelayInitBanner", 2.0f), so a name
  // here and at its call must change together.
  fields.field("adWatchdogSeconds", &AdsManager::adWatchdogSeconds)
      .method("LoadInterstitial", &AdsManager::LoadInterstitial)
      .method("LoadInterstitial_StartAds", &AdsManager::LoadInterstitial_StartAds)
      .method("LoadFullAds", &AdsManager::LoadFullAds)
      .method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
      .method("DelayInitBanner", &AdsManager::DelayInitBanner)
      .method("CheckResetAdsInterval", &AdsManager::CheckResetAdsInterval)
      .method("ShowBanner", &AdsManager::ShowBanner)
      .method("HideBanner", &AdsManager::HideBanner);
}

namespace {

const engine::AdSettings& Settings() { return engine::CurrentAdSettings(); }

// Returns the raised count, so the first failure after a success is attempt 1. It stops at
// INT32_MAX because signed overflow is undefined.
std::int32_t Bump(std::int32_t& counter) { return counter = counter < INT32_MAX ? counter + 1 : counter; }

}  // namespace

engine::AdNetwork& AdsManager::Network() { return engine::Engine::current().ads(); }

// The attempt is held to 0..6 before the power is taken: attempt 1 waits 2 s, attempt 3 waits 8 s,
// and attempt 6 or any later one waits 64 s.
float AdsManager::BackoffSeconds(std::int32_t attempt) {
  return static_cast<float>(std::pow(2.0, std::min(6, std::max(0, attempt))));
}

void AdsManager::Awake() {
  // A second manager leaves before the static slots are cleared below, so a step the first one is
  // holding survives.
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  // The static slots belong to this run: a step left pending by an earlier run must never fire here.
  actionRewarded = nullptr;
  actionFullAds = nullptr;
  forceAdsPosition.reset();
  rewardAdsPosition.reset();
  engine::DontDestroyOnLoad(&gameObject());
}

void AdsManager::Start() {
  if (instance.get() != this) return;
  // The listener goes in before Initialize, because loading starts only from the OnSdkInitialized
  // notification and a report with no listener would be lost.
  Network().SetListener(this);
  Network().SetSdkKey(Settings().sdkKey);
  Network().Initialize();
}

void AdsManager::OnDestroy() {
  // A rejected duplicate being destroyed must not detach the registered manager from the network.
  if (instance.get() != this) return;
  Network().SetListener(nullptr);
}

// Each call raises its format's handler flag and schedules the first load. The notification
// handlers further down ignore a format whose flag is still false.
void AdsManager::OnSdkInitialized() {
  engine::Log("Ad SDK initialised");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

void AdsManager::InitializeInterstitialAds() {
  interstitialHandlers_ = true;
  Invoke("LoadFullAds", 1.0f);
}

void AdsManager::LoadFullAds() {
  LoadInterstitial();
  LoadInterstitial_StartAds();
}

void AdsManager::LoadInterstitial() {
  engine::Log("Load Full Ads");
  if (!Network().IsInitialized()) {
    // Waiting for the SDK uses the same counter as failed loads, so the two together lengthen the
    // delay until an interstitial loads and resets it.
    float delay = BackoffSeconds(Bump(interstitialRetryAttempt));
    Invoke("LoadInterstitial", delay);
    engine::Log("Ad SDK not initialised yet; Load Full Ads retried in " + std::to_string(static_cast<int>(delay)) + " s");
    return;
  }
  engine::Log("Ad SDK initialised; loading");
  // No new call is scheduled here: the ad in hand has to be used first, and its close or failed
  // display asks for the next one.
  if (Network().IsAdReady(AdFormat::Interstitial, Settings().interstitialAdUnitId)) {
    engine::Log("Load Full Ads - AdsIsReady - Not Load");
    return;
  }
  Network().LoadAd(AdFormat::Interstitial, Settings().interstitialAdUnitId);
}

// When offline or before the SDK is ready this request is simply dropped; unlike LoadInterstitial
// it schedules no retry of its own.
void AdsManager::LoadInterstitial_StartAds() {
  if (CheckInternet() && Network().IsInitialized())
    Network().LoadAd(AdFormat::Interstitial, Settings().interstitialStartAdsUnitId);
}

// The remote switch is checked first, then the interval gate, then whether another interstitial is
// pending and whether this one is ready. Each refusal runs the step at once, so the asking screen
// moves on either way. ignore_ads_interval skips the gate alone, not the other checks.
void AdsManager::ShowAdUnit(std::function<void()> actionDone, const std::string& position, bool ignore_ads_interval) {
  forceAdsPosition = position;
  // On false the step has already run inside FullAdsEnabled; running it again here would carry out
  // the screen's action twice.
  if (!FullAdsEnabled(actionDone)) return;
  if (!doneAdsInterval && !ignore_ads_interval) {
    engine::Log("miss time");
    if (actionDone) actionDone();
    return;
  }
  ShowInterstitial(Settings().interstitialAdUnitId, "ad ready, show ad", std::move(actionDone), position);
}

// Does not consult the interval gate, yet an ad shown this way closes the gate for ShowAdUnit as
// any other does.
void AdsManager::ShowAdUnit_StartAds(std::function<void()> actionDone, const std::string& position) {
  if (!FullAdsEnabled(actionDone)) return;
  forceAdsPosition = position;
  ShowInterstitial(Settings().interstitialStartAdsUnitId, "ad ready", std::move(actionDone), position);
}

bool AdsManager::FullAdsEnabled(const std::function<void()>& actionDone) {
  std::int32_t enabled = RemoteConfigControl::FullAdsEnable();
  // Only 0 switches interstitials off; a negative value counts as on, unlike the banner's switch,
  // which needs a value above 0.
  if (enabled != 0) return true;
  engine::Log("fullads_enable_" + std::to_string(enabled));
  if (actionDone) actionDone();
  return false;
}

void AdsManager::ShowInterstitial(const std::string& unitId, const char* readyLine, std::function<void()> actionDone,
                                  const std::string& position) {
  // One step waits for an ad at a time: a second show would put its step in the first one's slot.
  if (actionFullAds) {
    engine::Log("an interstitial is still on screen; the step runs at once");
    if (actionDone) actionDone();
    return;
  }
  if (!Network().IsAdReady(AdFormat::Interstitial, unitId)) {
    InterstitialNotReady(actionDone, position);
    return;
  }
  engine::Log(readyLine);
  // The gate closes as the ad goes up. Its wait is started by RestartInterval after the pending
  // step has run, so time spent watching the ad does not count towards the interval.
  doneAdsInterval = false;
  // A filled slot is what marks an interstitial as pending, so a request without a step stores one
  // that does nothing. With an empty slot RunPendingFullAds would return early and never restart
  // the interval.
  actionFullAds = actionDone ? std::move(actionDone) : [] {};
  isAdsShowing = true;
  // The slot, the flags and the watchdog are all set before ShowAd, so a close or failure reported
  // during that call already finds them in place.
  StartWatchdog(adWatchdogSeconds);
  Network().ShowAd(AdFormat::Interstitial, unitId);
}

// The step runs before anything is reported, and the gate is left as it was, so the next request
// may try again without waiting out an interval.
void AdsManager::InterstitialNotReady(const std::function<void()>& actionDone, const std::string& position) {
  engine::Log("ad not ready");
  if (actionDone) actionDone();
  bool online = CheckInternet();
  Send(online ? "InterstitialNotReady_InternetReady" : "InterstitialNotReady_InternetNotReady");
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_force_ads, position, Feature_AD_STATUS::STATUS_RESULT::_fail,
                    online ? Feature_AD_STATUS::STATUS_INTERNET::_yes : Feature_AD_STATUS::STATUS_INTERNET::_no);
  Send("InterstitialNotReady");
}

// The gate opens ads_interval real seconds after the latest restart; an earlier restart's wait ending
// first must not open it early.
void AdsManager::RestartInterval() {
  doneAdsInterval = false;
  // Numbering the restarts lets an older wait see that it is stale. With a 30 s interval, restart
  // 4 at 0 s and restart 5 at 10 s, the wait of 4 ends at 30 s, finds 5 and does nothing; the gate
  // opens at 40 s.
  std::uint64_t restart = ++intervalRestarts_;
  // A negative configured interval is treated as 0.
  float seconds = static_cast<float>(std::max(0, RemoteConfigControl::AdsInterval()));
  engine::StartCoroutine(*this, IntervalWait(restart, seconds));
}

engine::Routine AdsManager::IntervalWait(std::uint64_t restart, float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  if (restart == intervalRestarts_) doneAdsInterval = true;
}

// Shared by the close, the failed display and the watchdog: whichever comes first runs the step,
// and the others find the slot empty and do nothing.
void AdsManager::RunPendingFullAds() {
  if (!actionFullAds) return;
  auto action = std::move(actionFullAds);
  // Emptied before the call, so a step that itself asks for an interstitial does not find its own
  // slot taken. The explicit nullptr is needed because a moved-from std::function may still hold
  // something.
  actionFullAds = nullptr;
  action();
  RestartInterval();
}

// An ad whose close never arrives must not keep the screen's step, nor the gate, for the rest of the run.
void AdsManager::StartWatchdog(float realSeconds) {
  // Taking a new number also retires the previous watchdog: after a resume the 1-second wait
  // counts, not what is left of the 90 seconds.
  engine::StartCoroutine(*this, Watchdog(++shows_, realSeconds));
}

engine::Routine AdsManager::Watchdog(std::uint64_t show, float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // A different number means a newer watchdog has taken over; an empty slot means the step has
  // already run. If ad 1 closes at 20 s and ad 2 opens at 60 s, the first watchdog wakes at 90 s,
  // sees number 2 and leaves ad 2's step alone.
  if (show != shows_ || !actionFullAds) co_return;
  engine::Log("The interstitial was never reported closed; its step runs now");
  isAdsShowing = false;
  RunPendingFullAds();
}

void AdsManager::OnApplicationPause(bool paused) {
  // Only a resume with an interstitial's step still waiting matters here; coming back from a
  // rewarded video alone starts no watchdog.
  if (paused || !actionFullAds || instance.get() != this) return;
  // Back in the foreground: the network's close, if it comes, comes within a moment of the resume.
  StartWatchdog(1.0f);
}

// Clearing the flag makes a repeated call do nothing until another ad is shown. A step still
// waiting in actionFullAds is not run here.
void AdsManager::CheckResetAdsInterval() {
  if (!isAdsShowing) return;
  engine::Log("Reset AdsShowing");
  isAdsShowing = false;
  RestartInterval();
}

bool AdsManager::CheckInternet() const { return engine::Engine::current().device().IsNetworkReachable(); }

void AdsManager::ShowNoInternetConnection() { ad_events::Toast(Constant::NO_INTERNET); }

// Notifications, by format.

void AdsManager::OnAdLoaded(AdFormat format, const std::string& unitId, const engine::AdInfo&) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) {
    // A successful load ends the run of failures, so the next one waits 2 s again.
    interstitialRetryAttempt = 0;
    Send("InterstitialAdLoadedEvent");
  } else if (format == AdFormat::Rewarded && rewardedHandlers_) {
    engine::Log("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
    Send("RewardedVideoAdLoadSuccessEvent");
  } else if (format == AdFormat::Banner && bannerHandlers_) {
    bannerRetryAttempt = 0;
    engine::Log("Banner Loaded:" + unitId);
    Send("BannerAdLoadedEvent");
  }
}

void AdsManager::OnAdLoadFailed(AdFormat format, const std::string& unitId, const engine::AdError& error) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) InterstitialLoadFailed(unitId, error);
  if (format == AdFormat::Rewarded && rewardedHandlers_) RewardedLoadFailed(error);
  if (format == AdFormat::Banner && bannerHandlers_) BannerLoadFailed(unitId, error);
}

void AdsManager::InterstitialLoadFailed(const std::string& unitId, const engine::AdError& error) {
  // Consecutive failures wait 2, 4, 8, 16, 32 and then 64 s each time.
  float delay = BackoffSeconds(Bump(interstitialRetryAttempt));
  engine::Log("Interstitial failed to load with error code: " + error.ToString());
  engine::Log("Load AdInter Fail:" + unitId);
  Invoke("LoadInterstitial", delay);
  Send("InterstitialAdLoadFailedEvent");
}

void AdsManager::OnAdDisplayed(AdFormat format, const std::string&, const engine::AdInfo& info) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) {
    engine::Log("Interstitial OnIterstitailDisplayEvent - pause game show ads");
    engine::Log("InterstitialOnAdDisplayedEvent AdInfo :" + info.ToString());
    engine::Log("InterstitialOnAdDisplayedEvent AdInfo revenue :" + std::to_string(info.revenue));
  } else if (format == AdFormat::Rewarded && rewardedHandlers_) {
    engine::Log("Rewarded ad displayed - pause game show ads reward");
    engine::Log("RewardedOnAdDisplayedEvent AdInfo :" + info.ToString());
    engine::Log("RewardedOnAdDisplayedEvent AdInfo revenue :" + std::to_string(info.revenue));
    // The next video is requested while this one is still on screen; its dismissal requests again.
    Invoke("LoadRewardedAd", 1.0f);
    Send("RewardedVideoAdDisplayedEvent");
  }
}

void AdsManager::OnAdDisplayFailed(AdFormat format, const std::string& unitId, const engine::AdError& error,
                                   const engine::AdInfo& info) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) {
    InterstitialDisplayFailed(unitId, error);
  } else if (format == AdFormat::Rewarded && rewardedHandlers_) {
    engine::Log("Rewarded ad failed to display with error code: " + error.ToString());
    engine::Log("Rewarded ad failed to display with adinfo : " + info.ToString());
    Invoke("LoadRewardedAd", 1.0f);
    Send("RewardedVideoAdShowFailedEvent");
  }
}

void AdsManager::InterstitialDisplayFailed(const std::string& unitId, const engine::AdError& error) {
  engine::Log("Interstitial failed to display with error code: " + error.ToString());
  // The waiting step comes first, so an ad that could not be displayed does not hold up the
  // screen.
  RunPendingFullAds();
  engine::Log("Show AdInter Fail:" + unitId);
  // A failed display retries after a fixed second and does not raise the attempt counter, which
  // counts failed loads.
  Invoke("LoadInterstitial", 1.0f);
  Send("InterstitialAdShowFailedEvent");
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_force_ads, forceAdsPosition,
                    Feature_AD_STATUS::STATUS_RESULT::_fail, Feature_AD_STATUS::STATUS_INTERNET::_yes);
}

void AdsManager::OnAdClicked(AdFormat format, const std::string&, const engine::AdInfo&) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) {
    Send("InterstitialAdClickEvent");
    Send("InterstitialAdClickEvent_" + forceAdsPosition.value_or(""));
  } else if (format == AdFormat::Rewarded && rewardedHandlers_) {
    engine::Log("Rewarded ad clicked");
  }
}

void AdsManager::OnAdHidden(AdFormat format, const std::string& unitId, const engine::AdInfo& info) {
  if (format == AdFormat::Interstitial && interstitialHandlers_) {
    InterstitialHidden(unitId, info);
  } else if (format == AdFormat::Rewarded && rewardedHandlers_) {
    // Dismissal alone grants nothing; the reward hangs on OnAdReceivedReward.
    engine::Log("Rewarded ad dismissed - end pause game");
    Invoke("LoadRewardedAd", 1.0f);
    Send("RewardedVideoAdDismissedEvent");
  }
}

void AdsManager::InterstitialHidden(const std::string& unitId, const engine::AdInfo& info) {
  engine::Log("Interstitial dismissed - end pause game");
  // If the watchdog has already given the step back, this does nothing, but the late close is
  // still counted and reported below.
  RunPendingFullAds();
  engine::Log("Show AdInter Success:" + unitId);
  engine::Log("Show AdInter Success AdInfo :" + info.ToString());
  Invoke("LoadInterstitial", 1.0f);
  Send("InterstitialAdClosedEvent");
  Send("InterstitialAdClosedEvent_" + forceAdsPosition.value_or(""));
  if (TrackingEvent::instance) TrackingEvent::instance->CountFullAds();
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_force_ads, forceAdsPosition,
                    Feature_AD_STATUS::STATUS_RESULT::_succeed, Feature_AD_STATUS::STATUS_INTERNET::NONE);
}

// Revenue from all three formats goes into one running total, whether or not the ad was watched to
// its end or earned a reward.
void AdsManager::OnAdRevenuePaid(AdFormat format, const std::string&, const engine::AdInfo& info) {
  bool subscribed = (format == AdFormat::Interstitial && interstitialHandlers_) ||
                    (format == AdFormat::Rewarded && rewardedHandlers_) || (format == AdFormat::Banner && bannerHandlers_);
  if (subscribed) ImpressionSuccessEvent(&info);
}

// The banner.

void AdsManager::InitializeBannerAds() {
  bannerHandlers_ = true;
  Invoke("DelayInitBanner", 2.0f);
}

void AdsManager::DelayInitBanner() {
  // The switch is read when the delay ends, not when it is scheduled, so a value that arrives in
  // those two seconds is respected.
  if (RemoteConfigControl::BannerEnable() <= 0) {
    engine::Log("hide banner");
    return;
  }
  Network().CreateBanner(Settings().bannerAdUnitId, engine::BannerPosition::BottomCenter);
}

void AdsManager::BannerLoadFailed(const std::string& unitId, const engine::AdError& error) {
  float delay = BackoffSeconds(Bump(bannerRetryAttempt));
  engine::Log("Banner failed to load with error code: " + error.ToString());
  engine::Log("Load Banner Fail:" + unitId);
  // The retry goes back through DelayInitBanner, so it creates the banner again and rereads the
  // switch; a banner switched off in the meantime stops retrying.
  Invoke("DelayInitBanner", delay);
  Send("BannerAdLoadFailedEvent");
}

void AdsManager::ShowBanner() {
  if (RemoteConfigControl::BannerEnable() > 0) Network().ShowBanner(Settings().bannerAdUnitId);
}

// Hiding does not look at the switch, so a banner already on screen can be removed after the
// switch is turned off.
void AdsManager::HideBanner() { Network().HideBanner(Settings().bannerAdUnitId); }
