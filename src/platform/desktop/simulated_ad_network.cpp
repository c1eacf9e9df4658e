// The simulated network's state machine. Every answer goes through the post queue, as a phone SDK's
// callbacks would reach the main thread; the listener is looked up when the answer runs, so an ad manager
// that is gone by then is never called.
#include "platform/desktop/simulated_ad_network.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/overlay.h"

namespace engine {
namespace desktop {

namespace {
constexpr int kNoNetwork = -1009;
constexpr int kNotReady = -24;
constexpr const char* kNetworkName = "Desktop Simulated Network";
}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(AdSettings settings, const Clock& clock, PostQueue& queue, bool windowed)
    : settings_(std::move(settings)), clock_(clock), queue_(queue), windowed_(windowed), random_(settings_.seed) {
  // Headless runs register nothing, so overlayId_ stays -1 and the destructor has nothing to undo.
  // The callback holds this, which is why the destructor must unregister it.
  if (windowed_)
    overlayId_ = overlay::Register([this](const overlay::OverlayFrame& f) { DrawOverlay(f.width, f.height, f.scale); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  if (overlayId_ >= 0) overlay::Unregister(overlayId_);
}

// The queued closure also holds this, since it reads listener_ only when it runs. The network must
// therefore outlive the posts it has queued.
void SimulatedAdNetwork::Post(std::function<void(AdListener&)> notify) {
  queue_.Post([this, notify = std::move(notify)] {
    if (listener_) notify(*listener_);
  });
}

// The loaded, reward and hidden notifications pass -1.0 as revenue; the ones about showing an ad
// or paying for it pass the unit's revenuePerImpression.
AdInfo SimulatedAdNetwork::Info(const std::string& unitId, double revenue) const {
  return {unitId, kNetworkName, "", revenue, "estimated"};
}

void SimulatedAdNetwork::Initialize() {
  // A negative initDue_ means nothing is scheduled. A second call, before or after initialization
  // completes, therefore changes nothing.
  if (initialized_ || initDue_ >= 0.0) return;
  initDue_ = clock_.realtimeSinceStartup() + settings_.initSeconds;
}

void SimulatedAdNetwork::LoadAd(AdFormat format, const std::string& unitId) {
  // A load requested before Update has completed initialization is dropped, and no notification
  // follows it.
  if (!initialized_) return;
  loads_.push_back({format, unitId, clock_.realtimeSinceStartup() + settings_.ForUnit(unitId).loadSeconds});
}

// Readiness is kept by unit id alone; the format plays no part in the lookup.
bool SimulatedAdNetwork::IsAdReady(AdFormat, const std::string& unitId) const {
  return std::find(ready_.begin(), ready_.end(), unitId) != ready_.end();
}

void SimulatedAdNetwork::ShowAd(AdFormat format, const std::string& unitId, const std::string& placement,
                                const std::string&) {
  AdInfo info = Info(unitId, settings_.ForUnit(unitId).revenuePerImpression);
  info.placement = placement;
  bool ready = IsAdReady(format, unitId);
  // When several reasons apply, the error names the first of: not ready, no network, another ad
  // showing. An ad that was ready is used up even though it was not displayed, so the unit must be
  // loaded again before the next attempt.
  if (!ready || !network_ || showingActive_) {
    AdError error = !ready ? AdError{kNotReady, "Ad not ready"}
                   : !network_ ? AdError{kNoNetwork, "No network connection"}
                               : AdError{kNotReady, "Another ad is on screen"};
    if (ready) ready_.erase(std::find(ready_.begin(), ready_.end(), unitId));
    Post([format, unitId, error, info](AdListener& l) { l.OnAdDisplayFailed(format, unitId, error, info); });
    return;
  }
  ready_.erase(std::find(ready_.begin(), ready_.end(), unitId));
  showing_ = {format, unitId, clock_.realtimeSinceStartup(), settings_.ForUnit(unitId).watchSeconds, false};
  showingActive_ = true;
  // One post carries both calls, so the listener hears of the display before the revenue, with no
  // other post in between.
  Post([format, unitId, info](AdListener& l) {
    l.OnAdDisplayed(format, unitId, info);
    l.OnAdRevenuePaid(format, unitId, info);
  });
}

void SimulatedAdNetwork::CreateBanner(const std::string& unitId, BannerPosition) {
  if (!initialized_) return;
  bannerUnit_ = unitId;
  // Changing the unit also makes a load still pending for another unit stale; FinishLoad discards
  // it if it fills. bannerShown_ is left alone, so an earlier HideBanner still holds for the new
  // banner.
  bannerLoaded_ = false;
  loads_.push_back({AdFormat::Banner, unitId, clock_.realtimeSinceStartup() + settings_.ForUnit(unitId).loadSeconds});
}

void SimulatedAdNetwork::ShowBanner(const std::string& unitId) {
  if (unitId == bannerUnit_) bannerShown_ = true;
}

void SimulatedAdNetwork::HideBanner(const std::string& unitId) {
  // An empty bannerUnit_ means no banner has been created yet; hiding then is accepted and applies
  // to the first one created.
  if (unitId == bannerUnit_ || bannerUnit_.empty()) bannerShown_ = false;
}

void SimulatedAdNetwork::FinishLoad(const Load& load) {
  const SimulatedUnitSettings& unit = settings_.ForUnit(load.unitId);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // The draw happens only while both switches are on, so turning either off also changes which
  // random numbers later loads receive. The draw is never below 0, so a fillRate of 0 never fills.
  bool filled = network_ && fill_ && chance(random_) < unit.fillRate;
  AdFormat format = load.format;
  std::string id = load.unitId;
  if (!filled) {
    int code = kNoNetwork;
    if (network_) {
      std::uniform_int_distribution<size_t> pick(0, unit.failureCodes.size() - 1);
      // With no configured codes, pick is never drawn from and the code is 204.
      code = unit.failureCodes.empty() ? 204 : unit.failureCodes[pick(random_)];
    }
    AdError error{code, network_ ? "No Fill" : "No network connection"};
    Post([format, id, error](AdListener& l) { l.OnAdLoadFailed(format, id, error); });
    return;
  }
  AdInfo info = Info(id, -1.0);
  if (format == AdFormat::Banner) {
    if (id != bannerUnit_) return;  // a banner created anew since
    bannerLoaded_ = true;
    AdInfo paid = Info(id, unit.revenuePerImpression);
    Post([format, id, info, paid](AdListener& l) {
      l.OnAdLoaded(format, id, info);
      l.OnAdRevenuePaid(format, id, paid);
    });
    return;
  }
  // Each unit id is held at most once, so the single erase in ShowAd is enough to make the unit
  // not ready. A repeated load is still reported as loaded.
  if (!IsAdReady(format, id)) ready_.push_back(id);
  Post([format, id, info](AdListener& l) { l.OnAdLoaded(format, id, info); });
}

void SimulatedAdNetwork::Update(double realNow) {
  now_ = realNow;
  if (initDue_ >= 0.0 && realNow >= initDue_) {
    initDue_ = -1.0;
    initialized_ = true;
    Post([](AdListener& l) { l.OnSdkInitialized(); });
  }
  for (size_t i = 0; i < loads_.size();) {
    if (realNow >= loads_[i].due) {
      // The load is copied and erased before it is finished, because the erase invalidates the
      // reference into loads_. The next entry slides into position i, so i advances only past
      // loads that are not yet due.
      Load load = loads_[i];
      loads_.erase(loads_.begin() + static_cast<long>(i));
      FinishLoad(load);
    } else {
      ++i;
    }
  }
  if (!showingActive_) return;
  // The ad has the player's input while it is on screen: keys held when it opened do not ride the bike
  // under it (the pointer is the ad window's own, for its close button).
  if (windowed_ && Engine::exists()) {
    InputState& input = Engine::current().input();
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) input.SetKey(static_cast<Key>(k), false);
  }
  bool watched = realNow >= showing_.startedAt + showing_.watchSeconds;
  // The flag lets the reward go out once, although watched stays true on every later update while
  // the ad is open. The reward is posted before any Hide, so the listener receives it ahead of
  // OnAdHidden; closing before this point grants nothing.
  if (watched && showing_.format == AdFormat::Rewarded && !showing_.rewarded) {
    showing_.rewarded = true;
    std::string id = showing_.unitId;
    AdInfo info = Info(id, -1.0);
    Post([id, info](AdListener& l) { l.OnAdReceivedReward(AdFormat::Rewarded, id, {"coins", 1}, info); });
  }
  // Headless nobody presses close: the ad ends with its watch time, so runs repeat.
  if (watched && !windowed_) Hide();
}

void SimulatedAdNetwork::Close() {
  if (showingActive_) Hide();
}

// Only showingActive_ is cleared; showing_ keeps its old values until the next ShowAd overwrites
// them.
void SimulatedAdNetwork::Hide() {
  showingActive_ = false;
  AdFormat format = showing_.format;
  std::string id = showing_.unitId;
  AdInfo info = Info(id, -1.0);
  Post([format, id, info](AdListener& l) { l.OnAdHidden(format, id, info); });
}

}  // namespace desktop

std::unique_ptr<AdNetwork> MakeSimulatedAdNetwork(AdSettings settings, const Clock& clock, PostQueue& queue,
                                                 bool windowed) {
  return std::make_unique<desktop::SimulatedAdNetwork>(std::move(settings), clock, queue, windowed);
}

}  // namespace engine
