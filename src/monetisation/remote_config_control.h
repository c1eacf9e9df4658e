// The ad policy as eight numbers the remote configuration can change without a release. Checks the
// service, loads the values kept from the last launch, hands them over as defaults, fetches, and keeps a
// copy for the next launch. Readers read the public fields through instance at the moment of use.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/remote_config.h"
#include "platform/fields.h"
#include "platform/scene.h"

class RemoteConfigControl : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RemoteConfigControl>& fields);

  static inline engine::Ref<RemoteConfigControl> instance;

  std::function<void()> OnFetchDone;  // run after every fetch completion
  bool isDataFetched = false;
  std::int32_t fullads_enable = 1;
  std::int32_t banner_enable = 1;
  std::int32_t startapp_enable = 1;
  std::int32_t ads_interval = 20;         // (s)
  std::int32_t first_startapp_enable = 0;
  std::int32_t level_no_ads = 3;
  std::int32_t time_load_startapp = 7;    // (s); 0 means 6
  float taichi_threshold = 0.01f;         // (US dollars)

  // The splash must not hold a player for longer than this before its open-game ad (s).
  static constexpr std::int32_t kMaxTimeLoadStartapp = 30;

  void Awake() override;
  void Start() override;
  void FetchDataAsync();

  // What readers use when no RemoteConfigControl is alive: the stored-value defaults.
  static std::int32_t FullAdsEnable();
  static std::int32_t BannerEnable();
  static std::int32_t StartappEnable();
  static std::int32_t AdsInterval();
  static std::int32_t TimeLoadStartapp();
  static float TaichiThreshold();

 private:
  void InitializeRemoteConfig();
  void FetchComplete(engine::TaskOutcome outcome);
  void TakeOverValues();
  void LoadStored();
  void SaveStored();
  engine::DependencyStatus dependencyStatus_ = engine::DependencyStatus::UnavailableOther;
};
