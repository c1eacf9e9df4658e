// The game's one wrapper around the ad-mediation SDK: keeps the interstitial, start-ads interstitial,
// rewarded and banner units loaded, decides whether an interstitial may show (remote switch, interval gate,
// readiness), hands control back to the asking screen through its action, reports each step of an ad's
// life to analytics and books every paid impression's revenue. Persistent; the first one registers.
// Screens reach it only through the front door in ads_front.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/routines.h"
#include "platform/fields.h"
#include "platform/scene.h"

class AdsManager : public engine::Component, public engine::AdListener {
 public:
  static void Describe(engine::FieldTable<AdsManager>& fields);

  static inline engine::Ref<AdsManager> instance;
  static inline std::function<void()> actionRewarded;  // the latest rewarded request's action, until it is granted
  static inline std::function<void()> actionFullAds;   // the shown interstitial's pending action
  static inline std::optional<std::string> forceAdsPosition;   // the last interstitial request's position
  static inline std::optional<std::string> rewardAdsPosition;  // the last rewarded request's position

  static constexpr const char* kRevenueCacheKey = "TaichiTroasCache";
  static constexpr float waitRewarded = 0.3f;  // real seconds between the reward notification and the reward

  bool doneAdsInterval = true;  // the interval gate: true means an interstitial may show now
  bool isAdsShowing = false;
  std::int32_t interstitialRetryAttempt = 0;
  std::int32_t bannerRetryAttempt = 0;
  std::int32_t rewardedRetryAttempt = 0;
  // Real seconds after which an interstitial the network never reported closed gives its step back.
  float adWatchdogSeconds = 90.0f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void ShowAdUnit(std::function<void()> actionDone, const std::string& position, bool ignore_ads_interval);
  void ShowAdUnit_StartAds(std::function<void()> actionDone, const std::string& position);
  void ShowRewardVideo(std::function<void()> actionDone, const std::string& position);
  void ShowBanner();
  void HideBanner();
  void CheckResetAdsInterval();
  bool CheckInternet() const;
  void ShowNoInternetConnection();
  void LoadInterstitial();
  void LoadInterstitial_StartAds();
  void LoadFullAds();
  void LoadRewardedAd();
  void DelayInitBanner();
  void ImpressionSuccessEvent(const engine::AdInfo* adInfo);

  // 2 to the power min(6, attempt) seconds.
  static float BackoffSeconds(std::int32_t attempt);

  // Notifications of the network (AdListener).
  void OnSdkInitialized() override;
  void OnAdLoaded(engine::AdFormat format, const std::string& unitId, const engine::AdInfo& info) override;
  void OnAdLoadFailed(engine::AdFormat format, const std::string& unitId, const engine::AdError& error) override;
  void OnAdDisplayed(engine::AdFormat format, const std::string& unitId, const engine::AdInfo& info) override;
  void OnAdDisplayFailed(engine::AdFormat format, const std::string& unitId, const engine::AdError& error,
                         const engine::AdInfo& info) override;
  void OnAdClicked(engine::AdFormat format, const std::string& unitId, const engine::AdInfo& info) override;
  void OnAdHidden(engine::AdFormat format, const std::string& unitId, const engine::AdInfo& info) override;
  void OnAdRevenuePaid(engine::AdFormat format, const std::string& unitId, const engine::AdInfo& info) override;
  void OnAdReceivedReward(engine::AdFormat format, const std::string& unitId, const engine::AdReward& reward,
                          const engine::AdInfo& info) override;

 private:
  static engine::AdNetwork& Network();  // the engine's ad network, which every unit goes through
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  bool FullAdsEnabled(const std::function<void()>& actionDone);  // false: switched off, the step has run
  void ShowInterstitial(const std::string& unitId, const char* readyLine, std::function<void()> actionDone,
                        const std::string& position);
  void InterstitialNotReady(const std::function<void()>& actionDone, const std::string& position);
  void RewardedNotReady(const std::string& position);
  void RestartInterval();
  void RunPendingFullAds();
  void StartWatchdog(float realSeconds);
  engine::Routine IntervalWait(std::uint64_t restart, float seconds);
  engine::Routine Watchdog(std::uint64_t show, float seconds);
  engine::Routine DelayedReward(std::function<void()> action);

  void InterstitialLoadFailed(const std::string& unitId, const engine::AdError& error);
  void InterstitialDisplayFailed(const std::string& unitId, const engine::AdError& error);
  void InterstitialHidden(const std::string& unitId, const engine::AdInfo& info);
  void RewardedLoadFailed(const engine::AdError& error);
  void RewardedReceived();
  void BannerLoadFailed(const std::string& unitId, const engine::AdError& error);

  bool interstitialHandlers_ = false;
  bool rewardedHandlers_ = false;
  bool bannerHandlers_ = false;
  std::uint64_t intervalRestarts_ = 0;  // the latest restart's number; only its wait opens the gate
  std::uint64_t shows_ = 0;             // interstitials handed to the network
};
