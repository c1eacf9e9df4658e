/*
 * Keeps the ad policy in eight fields fed from three sources: built-in constants, the copy in
 * Prefs and the remote service. Start checks the service's dependencies, and
 * InitializeRemoteConfig then loads the copy and starts a fetch. FetchComplete activates what
 * arrived, and TakeOverValues reads it into the fields and stores it for the next launch. The
 * service answers through callbacks that hold an engine::Ref and test it, because the component
 * may be gone by then. The static readers use the registered instance, or the constants when there
 * is none.
 */
#include "monetisation/remote_config_control.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "core/manager.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/prefs.h"

using engine::Prefs;

void RemoteConfigControl::Describe([[maybe_unused]] engine::FieldTable<RemoteConfigControl>& fields) {
  fields.field("fullads_enable", &RemoteConfigControl::fullads_enable)
      .field("banner_enable", &RemoteConfigControl::banner_enable)
      .field("startapp_enable", &RemoteConfigControl::startapp_enable)
      .field("ads_interval", &RemoteConfigControl::ads_interval)
      .field("first_startapp_enable", &RemoteConfigControl::first_startapp_enable)
      .field("level_no_ads", &RemoteConfigControl::level_no_ads)
      .field("time_load_startapp", &RemoteConfigControl::time_load_startapp)
      .field("taichi_threshold", &RemoteConfigControl::taichi_threshold)
      .method("FetchDataAsync", &RemoteConfigControl::FetchDataAsync);
}

namespace {

// The defaults a launch without a stored copy uses; also what readers get with no component alive.
constexpr std::int32_t kFullAds = 1, kBanner = 1, kStartapp = 1, kInterval = 20, kFirstStartapp = 0,
                       kLevelNoAds = 3, kTimeLoadStartapp = 6;
constexpr float kThreshold = 0.01f;

// Formats a time in the machine's local zone; the cast drops fractions of a second. The pattern
// yields 19 characters for a four-digit year, so 32 bytes also hold the terminator.
std::string DateTimeText(double secondsSinceEpoch) {
  std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return text;
}

engine::RemoteConfigClient& Service() { return engine::Engine::current().remoteConfig(); }

// A server value as a 32-bit integer: truncated toward zero, clamped to the type's range; a value that is
// not a finite number keeps the current one.
void TakeInt(const char* key, std::int32_t& field) {
  auto v = Service().GetDouble(key);
  // This test must precede the cast at the end: converting NaN or an infinity to an integer is
  // undefined behaviour.
  if (!v || !std::isfinite(*v)) {
    engine::Log(std::string("RemoteConfig: \"") + key + "\" is not a number; keeping " + std::to_string(field));
    return;
  }
  // Truncating before the range test lets 2147483647.9 through as 2147483647, while 2147483648 is
  // clamped and logged. A value of -2.7 becomes -2. Both limits are exact as doubles, so the
  // comparison has no rounding error.
  double t = std::trunc(*v);
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (t < lo || t > hi) {
    engine::Log(std::string("RemoteConfig: \"") + key + "\" is outside the 32-bit range; clamped");
    t = t < lo ? lo : hi;
  }
  field = static_cast<std::int32_t>(t);
}

// Unlike TakeInt, this refuses a value that is too large instead of clamping it: 1e39 exceeds the
// largest float, about 3.4e38, so the field keeps what it had. The magnitude is compared as a
// double, before the narrowing cast, because that cast is undefined beyond float's range.
void TakeFloat(const char* key, float& field) {
  auto v = Service().GetDouble(key);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
    engine::Log(std::string("RemoteConfig: \"") + key + "\" is not a usable number; keeping the current value");
    return;
  }
  field = static_cast<float>(*v);
}

}  // namespace

void RemoteConfigControl::Awake() {
  // Readers ask for the policy for the whole run, long after the splash scene that holds it is gone; a
  // later copy (the splash loaded again) leaves the first one in charge and does nothing.
  if (instance && instance.get() != this) return;
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

// Only the registered copy talks to the service, so a reloaded splash does not fetch a second
// time. The dependency check gates the rest: with a status other than Available, neither the
// stored copy nor a fetch is reached, and the fields keep the values they already had.
void RemoteConfigControl::Start() {
  if (instance.get() != this) return;
  engine::Ref<RemoteConfigControl> self(this);
  Service().CheckAndFixDependencies([self](engine::DependencyStatus status) {
    RemoteConfigControl* me = self.get();
    if (!me) return;
    me->dependencyStatus_ = status;
    if (status != engine::DependencyStatus::Available) {
      engine::Log(std::string("Could not resolve all remote configuration dependencies: ") + engine::DependencyStatusName(status));
      return;
    }
    me->InitializeRemoteConfig();
    // Raised once the fetch has been requested, not when its values have arrived;
    // loadRemoveConfigSuccess, set in TakeOverValues, marks that later point.
    if (Manager::instance) Manager::instance->analyticsIsReady = true;
  });
}

// LoadStored must run before SetDefaults, so that the service receives the last launch's values as
// its defaults. In the other order it would be given whatever the fields held before loading. The
// integers go over as doubles, which represent each 32-bit integer exactly.
void RemoteConfigControl::InitializeRemoteConfig() {
  LoadStored();
  Service().SetDefaults({{"fullads_enable", double(fullads_enable)},
                         {"banner_enable", double(banner_enable)},
                         {"startapp_enable", double(startapp_enable)},
                         {"level_no_ads", double(level_no_ads)},
                         {"first_startapp_enable", double(first_startapp_enable)},
                         {"time_load_startapp", double(time_load_startapp)},
                         {"ads_interval", double(ads_interval)},
                         {"taichi_threshold", double(taichi_threshold)}});
  engine::Log("RemoteConfig configured and ready!");
  FetchDataAsync();
}

// Can be called again after start-up, and is also listed by name in Describe. A finished fetch
// reaches FetchComplete with whatever outcome it had, unless the component has been destroyed
// meanwhile.
void RemoteConfigControl::FetchDataAsync() {
  engine::Log("Fetching data...");
  engine::Ref<RemoteConfigControl> self(this);
  Service().Fetch(0.0, [self](engine::TaskOutcome outcome) {
    if (RemoteConfigControl* me = self.get()) me->FetchComplete(outcome);
  });
}

// The outcome is only logged; the branch taken next depends on the status that the service reports
// in Info(). A completed task with a Failure status therefore logs both its completion and the
// reason for the failure, and changes no field.
void RemoteConfigControl::FetchComplete(engine::TaskOutcome outcome) {
  switch (outcome) {
    case engine::TaskOutcome::Canceled: engine::Log("Fetch canceled."); break;
    case engine::TaskOutcome::Faulted: engine::Log("Fetch encountered an error."); break;
    case engine::TaskOutcome::Completed: engine::Log("Fetch completed successfully!"); break;
  }
  engine::FetchInfo info = Service().Info();
  switch (info.lastFetchStatus) {
    case engine::LastFetchStatus::Success: {
      // What was fetched counts once it is the active document; until then (and if that fails) the
      // stored values stay in force.
      engine::Ref<RemoteConfigControl> self(this);
      // Copied out because info is local to this call and the activation callback may run after it
      // has returned.
      double fetchTime = info.fetchTime;
      Service().Activate([self, fetchTime](bool activated) {
        RemoteConfigControl* me = self.get();
        if (!me) return;
        if (!activated) {
          engine::Log("RemoteConfig: activation failed; the stored values stay in force");
          return;
        }
        engine::Log("Remote data loaded and ready (last fetch time " + DateTimeText(fetchTime) + ").");
        me->TakeOverValues();
      });
      break;
    }
    case engine::LastFetchStatus::Failure:
      // A failure leaves the fields alone, so the policy in force continues. A reason other than
      // these two adds no log line.
      if (info.failureReason == engine::FetchFailureReason::Throttled) {
        engine::Log("Fetch throttled until " + DateTimeText(info.throttledEndTime));
      } else if (info.failureReason == engine::FetchFailureReason::Error) {
        engine::Log("Fetch failed for unknown reason");
        if (!info.failureDetail.empty()) engine::Log("RemoteConfig: " + info.failureDetail);
      }
      break;
    case engine::LastFetchStatus::Pending: engine::Log("Latest Fetch call still pending."); break;
  }
  // Runs for success, failure and pending alike, and does not wait for the activation callback.
  // isDataFetched, not this call, tells that values have been taken over at least once. The test
  // is needed because calling an empty std::function throws.
  if (OnFetchDone) OnFetchDone();
}

// The keys are judged one by one: a refused value leaves its own field as it was while the others
// still change. If ads_interval arrives as NaN and banner_enable as 0, the interval stays and the
// banner value becomes 0.
void RemoteConfigControl::TakeOverValues() {
  TakeInt("first_startapp_enable", first_startapp_enable);
  TakeInt("fullads_enable", fullads_enable);
  TakeInt("banner_enable", banner_enable);
  TakeInt("ads_interval", ads_interval);
  TakeInt("level_no_ads", level_no_ads);
  TakeInt("startapp_enable", startapp_enable);
  TakeInt("time_load_startapp", time_load_startapp);
  TakeFloat("taichi_threshold", taichi_threshold);
  if (Manager::instance) Manager::instance->loadRemoveConfigSuccess = true;
  // Saved after the eight reads, so the copy holds the accepted values together with those that
  // were kept.
  SaveStored();
  isDataFetched = true;
}

// Overwrites the eight fields. A key absent from Prefs gives its constant, so a first launch gets
// an ads_interval of 20.
void RemoteConfigControl::LoadStored() {
  fullads_enable = Prefs::GetInt("fullads_enable", kFullAds);
  banner_enable = Prefs::GetInt("banner_enable", kBanner);
  startapp_enable = Prefs::GetInt("startapp_enable", kStartapp);
  ads_interval = Prefs::GetInt("ads_interval", kInterval);
  first_startapp_enable = Prefs::GetInt("first_startapp_enable", kFirstStartapp);
  level_no_ads = Prefs::GetInt("level_no_ads", kLevelNoAds);
  time_load_startapp = Prefs::GetInt("time_load_startapp", kTimeLoadStartapp);
  taichi_threshold = Prefs::GetFloat("taichi_threshold", kThreshold);
}

// Keys and types must match LoadStored: seven integers and one float. A key renamed on one side
// only would make the next launch fall back to the constant.
void RemoteConfigControl::SaveStored() {
  Prefs::SetInt("fullads_enable", fullads_enable);
  Prefs::SetInt("banner_enable", banner_enable);
  Prefs::SetInt("startapp_enable", startapp_enable);
  Prefs::SetInt("ads_interval", ads_interval);
  Prefs::SetInt("first_startapp_enable", first_startapp_enable);
  Prefs::SetInt("level_no_ads", level_no_ads);
  Prefs::SetInt("time_load_startapp", time_load_startapp);
  Prefs::SetFloat("taichi_threshold", taichi_threshold);
}

// Until the first Awake registers an instance, this reader and those below answer with the
// constants. After that they return the field as it stands at the call, including changes made by
// a fetch during the run.
std::int32_t RemoteConfigControl::FullAdsEnable() { return instance ? instance->fullads_enable : kFullAds; }
std::int32_t RemoteConfigControl::BannerEnable() { return instance ? instance->banner_enable : kBanner; }
std::int32_t RemoteConfigControl::StartappEnable() { return instance ? instance->startapp_enable : kStartapp; }
std::int32_t RemoteConfigControl::AdsInterval() { return instance ? instance->ads_interval : kInterval; }
float RemoteConfigControl::TaichiThreshold() { return instance ? instance->taichi_threshold : kThreshold; }

// Only the returned copy is capped: a field of 45 gives 30 and one log line per call, while the
// field and the stored copy keep 45.
std::int32_t RemoteConfigControl::TimeLoadStartapp() {
  std::int32_t t = instance ? instance->time_load_startapp : kTimeLoadStartapp;
  if (t > kMaxTimeLoadStartapp) {
    engine::Log("time_load_startapp " + std::to_string(t) + " s is longer than the splash may wait; " +
                std::to_string(kMaxTimeLoadStartapp) + " s is used");
    t = kMaxTimeLoadStartapp;
  }
  return t;
}
