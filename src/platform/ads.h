// The ad-mediation SDK as the game sees it: an SDK key and initialisation, and per ad unit load, ready
// test and show (interstitial and rewarded units) or create, show and hide (the banner). What happens to a
// unit is reported to one listener through notifications that carry an ad-info record.
//
// Backends: the desktop's simulated network (ads.json, drawn over the game in the window, closing itself
// headless) and the scripted network tests drive by hand. Every notification reaches the listener on the
// main thread, through the Engine's post queue; calls into the network are main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PostQueue;

enum class AdFormat { Interstitial, Rewarded, Banner };

// What the SDK knows of one impression or one loaded ad.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  std::string placement;
  double revenue = 0.0;           // US dollars for this impression; -1 when the network gives none
  std::string revenuePrecision;  // "exact", "estimated", "publisher_defined" or "undefined"
  std::string ToString() const;
};

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

// Notifications of the ad network. Each names the unit's format and id; which handlers care is the
// listener's business.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnSdkInitialized() {}
  virtual void OnAdLoaded(AdFormat, const std::string& /*unitId*/, const AdInfo&) {}
  virtual void OnAdLoadFailed(AdFormat, const std::string& /*unitId*/, const AdError&) {}
  virtual void OnAdDisplayed(AdFormat, const std::string& /*unitId*/, const AdInfo&) {}
  virtual void OnAdDisplayFailed(AdFormat, const std::string& /*unitId*/, const AdError&, const AdInfo&) {}
  virtual void OnAdClicked(AdFormat, const std::string& /*unitId*/, const AdInfo&) {}
  virtual void OnAdHidden(AdFormat, const std::string& /*unitId*/, const AdInfo&) {}
  virtual void OnAdRevenuePaid(AdFormat, const std::string& /*unitId*/, const AdInfo&) {}
  virtual void OnAdReceivedReward(AdFormat, const std::string& /*unitId*/, const AdReward&, const AdInfo&) {}
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // The listener is not owned; it must outlive the network or be replaced (nullptr: nobody listens).
  virtual void SetListener(AdListener* listener) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;

  virtual void LoadAd(AdFormat format, const std::string& unitId) = 0;  // interstitial or rewarded
  virtual bool IsAdReady(AdFormat format, const std::string& unitId) const = 0;
  virtual void ShowAd(AdFormat format, const std::string& unitId, const std::string& placement = "",
                      const std::string& customData = "") = 0;

  virtual void CreateBanner(const std::string& unitId, BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& unitId) = 0;
  virtual void HideBanner(const std::string& unitId) = 0;

  // Switches for a person or a test to reach every branch: no ad ever fills, and no network at all.
  virtual void SetFillEnabled(bool /*fill*/) {}
  virtual void SetNetworkEnabled(bool /*network*/) {}
  // Main thread, once a frame just before the post queue is drained: a simulated network moves its clock.
  virtual void Update(double /*realNow*/) {}
};

// The tests' network: every call is recorded, readiness is set by hand, and each notification is sent
// when the test says so (straight to the listener, as the queue would on the main thread).
class ScriptedAdNetwork final : public AdNetwork {
 public:
  void SetListener(AdListener* l) override { listener = l; }
  void SetSdkKey(const std::string& key) override { sdkKey = key; }
  void Initialize() override { calls.push_back("Initialize"); }
  bool IsInitialized() const override { return initialized; }
  void LoadAd(AdFormat format, const std::string& unitId) override;
  bool IsAdReady(AdFormat format, const std::string& unitId) const override;
  void ShowAd(AdFormat format, const std::string& unitId, const std::string& placement,
              const std::string& customData) override;
  void CreateBanner(const std::string& unitId, BannerPosition position) override;
  void ShowBanner(const std::string& unitId) override { calls.push_back("ShowBanner " + unitId); }
  void HideBanner(const std::string& unitId) override { calls.push_back("HideBanner " + unitId); }

  // Notifications, as the SDK would send them.
  void FinishInitialization();
  void Loaded(AdFormat format, const std::string& unitId);  // also makes the unit ready
  void LoadFailed(AdFormat format, const std::string& unitId, int code = 204);
  void Displayed(AdFormat format, const std::string& unitId);
  void DisplayFailed(AdFormat format, const std::string& unitId, int code = -23);
  void Clicked(AdFormat format, const std::string& unitId);
  void Hidden(AdFormat format, const std::string& unitId);
  void RevenuePaid(AdFormat format, const std::string& unitId, double revenue);
  void Rewarded(const std::string& unitId);
  size_t Count(const std::string& call) const;

  AdListener* listener = nullptr;
  std::string sdkKey;
  bool initialized = false;
  std::vector<std::string> ready;  // unit ids that report ready
  std::vector<std::string> calls;  // "Initialize", "Load <unit>", "Show <unit>", "CreateBanner <unit>", ...

 private:
  AdInfo Info(const std::string& unitId, double revenue = 0.0) const;
};

// Build settings of the ads: the SDK key, the four ad-unit ids and the simulated network's behaviour.
struct SimulatedUnitSettings {
  double loadSeconds = 1.0;        // real seconds from a load request to its answer
  double fillRate = 1.0;           // chance that a load fills, 0..1
  std::vector<int> failureCodes{204};  // codes a load that does not fill fails with (drawn from the seed)
  double watchSeconds = 5.0;       // real seconds an ad is on screen; a rewarded ad rewards only after all of it
  double revenuePerImpression = 0.002;  // US dollars
};

struct AdSettings {
  std::string sdkKey;
  std::string interstitialAdUnitId;
  std::string interstitialStartAdsUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  double initSeconds = 0.5;  // real seconds from Initialize to the "initialised" notification
  std::uint32_t seed = 1;
  SimulatedUnitSettings interstitial;
  SimulatedUnitSettings interstitialStartAds;
  SimulatedUnitSettings rewarded;
  SimulatedUnitSettings banner;
  const SimulatedUnitSettings& ForUnit(const std::string& unitId) const;
};

// Reads ads.json; false and a message naming the file and the field when the file is refused.
bool LoadAdSettings(const std::string& file, AdSettings& out, std::string& error);

// The ad settings of the running Engine (the build settings); defaults until the program loads ads.json.
const AdSettings& CurrentAdSettings();
void SetCurrentAdSettings(AdSettings settings);

class Clock;

// The simulated desktop network. It keeps time by the clock's real time, draws its ads over the game when
// windowed and closes them by itself after their watch time when headless; its answers are posted to queue.
std::unique_ptr<AdNetwork> MakeSimulatedAdNetwork(AdSettings settings, const Clock& clock, PostQueue& queue,
                                                 bool windowed);

}  // namespace engine
