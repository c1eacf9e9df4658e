// The rewarded unit, its delayed reward, and the revenue rule every unit's paid impressions go through.
#include <cmath>

#include "monetisation/ad_events.h"
#include "monetisation/ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "monetisation/tracking_event.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/prefs.h"

using engine::AdFormat;
using ad_events::Send;

namespace {
const std::string& RewardedUnit() { return engine::CurrentAdSettings().rewardedAdUnitId; }
}  // namespace

void AdsManager::InitializeRewardedAds() {
  rewardedHandlers_ = true;
  Invoke("LoadRewardedAd", 1.0f);
}

// A call before the SDK is ready is dropped without a retry; the first one comes a second after
// OnSdkInitialized, when it normally is.
void AdsManager::LoadRewardedAd() {
  if (Network().IsInitialized()) Network().LoadAd(AdFormat::Rewarded, RewardedUnit());
}

void AdsManager::ShowRewardVideo(std::function<void()> actionDone, const std::string& position) {
  rewardAdsPosition = position;
  if (Network().IsAdReady(AdFormat::Rewarded, RewardedUnit())) {
    // Stored only once an ad is ready, so a refused request leaves the slot alone. An action left
    // by an earlier video that earned nothing is overwritten here and can no longer be granted by
    // this one.
    actionRewarded = std::move(actionDone);
    isAdsShowing = true;
    Network().ShowAd(AdFormat::Rewarded, RewardedUnit());
    return;
  }
  RewardedNotReady(position);
}

// Unlike its interstitial counterpart it takes no action to run, so the caller's reward is
// dropped.
void AdsManager::RewardedNotReady(const std::string& position) {
  ad_events::Toast("No internet connection!");
  bool online = CheckInternet();
  Send(online ? "RewardedVideoAdNotReady_InternetReady" : "RewardedVideoAdNotReady_InternetNotReady");
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_ads_reward, position, Feature_AD_STATUS::STATUS_RESULT::_fail,
                    online ? Feature_AD_STATUS::STATUS_INTERNET::_yes : Feature_AD_STATUS::STATUS_INTERNET::_no);
  Send("RewardedVideoAdNotReady");
}

void AdsManager::RewardedLoadFailed(const engine::AdError& error) {
  // The raised count sets the wait, 2 s after the first failure and at most 64 s, until a loaded
  // video resets it.
  rewardedRetryAttempt = rewardedRetryAttempt < INT32_MAX ? rewardedRetryAttempt + 1 : rewardedRetryAttempt;
  engine::Log("Rewarded ad failed to load with error code: " + error.ToString());
  Invoke("LoadRewardedAd", BackoffSeconds(rewardedRetryAttempt));
  Send("RewardedVideoAdLoadFailedEvent");
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_ads_reward, rewardAdsPosition,
                    Feature_AD_STATUS::STATUS_RESULT::_fail, Feature_AD_STATUS::STATUS_INTERNET::_yes);
}

void AdsManager::OnAdReceivedReward(AdFormat format, const std::string&, const engine::AdReward&,
                                    const engine::AdInfo&) {
  if (format == AdFormat::Rewarded && rewardedHandlers_) RewardedReceived();
}

void AdsManager::RewardedReceived() {
  engine::Log("Rewarded ad received reward - end pause game");
  // The action leaves its slot as the reward starts: a repeated notification for the same ad grants nothing.
  if (actionRewarded) {
    auto action = std::move(actionRewarded);
    actionRewarded = nullptr;
    engine::StartCoroutine(*this, DelayedReward(std::move(action)));
  }
  // An earned video also closes the interstitial gate, so a full-screen ad held by the interval
  // does not follow straight after it.
  RestartInterval();
  Send("RewardedVideoAdRewardedEvent");
  Send("RewardedVideoAdRewardedEvent_" + rewardAdsPosition.value_or(""));
  if (TrackingEvent::instance) TrackingEvent::instance->CountRewad();
  ad_events::Status(Feature_AD_STATUS::ACTION_NAME::_ads_reward, rewardAdsPosition,
                    Feature_AD_STATUS::STATUS_RESULT::_succeed, Feature_AD_STATUS::STATUS_INTERNET::NONE);
}

// The action is taken by value so that the coroutine owns it during the wait; a reference would
// dangle once RewardedReceived returns. It is never empty, because the caller checks the slot
// first.
engine::Routine AdsManager::DelayedReward(std::function<void()> action) {
  co_await engine::WaitForSecondsRealtime{waitRewarded};
  action();
}

void AdsManager::ImpressionSuccessEvent(const engine::AdInfo* adInfo) {
  if (!adInfo) return;
  // One bad amount would spoil the stored total for later impressions, so NaN, infinity, negatives
  // and anything above a million are refused; 0 is accepted.
  if (!std::isfinite(adInfo->revenue) || adInfo->revenue < 0.0 || adInfo->revenue > 1.0e6) {
    engine::Log("Ad revenue " + std::to_string(adInfo->revenue) + " from " + adInfo->adUnitId +
                " is not a usable amount; ignored");
    return;
  }
  float stored = engine::Prefs::GetFloat(kRevenueCacheKey, 0.0f);
  // A stored NaN would otherwise stay for good: NaN plus any revenue is NaN, never reaches the
  // threshold and would be written back each time.
  if (!std::isfinite(stored) || stored < 0.0f) {
    engine::Log("The stored ad revenue total was not a usable amount; counting again from 0");
    stored = 0.0f;
  }
  float total = stored + static_cast<float>(adInfo->revenue);
  // With a threshold of 0.05, a stored 0.04 plus 0.02 reports 0.06 and starts again from 0; the
  // excess is part of the reported value and is not carried over. A total of 0.03 would only be
  // stored.
  if (total >= RemoteConfigControl::TaichiThreshold()) {
    engine::Analytics::LogEvent(
        engine::AnalyticsEvent{"ad_revenue_with_threshold", {{"currency", std::string("usd")}, {"value", double(total)}}});
    engine::Prefs::SetFloat(kRevenueCacheKey, 0.0f);
  } else {
    engine::Prefs::SetFloat(kRevenueCacheKey, total);
  }
}
