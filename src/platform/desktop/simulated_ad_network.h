// The desktop's simulated ad network: answers to loads after the configured latency, filled or failed by a
// seeded draw, full-screen ads that stay their watch time, a banner strip. Kept apart from its drawing so
// the same state serves the window and headless runs.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/post_queue.h"
#include "platform/time.h"

namespace engine::desktop {

class SimulatedAdNetwork final : public AdNetwork {
 public:
  SimulatedAdNetwork(AdSettings settings, const Clock& clock, PostQueue& queue, bool windowed);
  ~SimulatedAdNetwork() override;

  void SetListener(AdListener* listener) override { listener_ = listener; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void LoadAd(AdFormat format, const std::string& unitId) override;
  bool IsAdReady(AdFormat format, const std::string& unitId) const override;
  void ShowAd(AdFormat format, const std::string& unitId, const std::string& placement,
              const std::string& customData) override;
  void CreateBanner(const std::string& unitId, BannerPosition position) override;
  void ShowBanner(const std::string& unitId) override;
  void HideBanner(const std::string& unitId) override;
  void SetFillEnabled(bool fill) override { fill_ = fill; }
  void SetNetworkEnabled(bool network) override { network_ = network; }
  void Update(double realNow) override;

  // What the window draws.
  struct Showing {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    double startedAt = 0.0;    // real seconds
    double watchSeconds = 0.0;
    bool rewarded = false;     // the reward notification went out
  };
  const Showing* showing() const { return showingActive_ ? &showing_ : nullptr; }
  bool bannerVisible() const { return bannerLoaded_ && bannerShown_; }
  double now() const { return now_; }
  // The player pressed the ad's close button (window only).
  void Close();

 private:
  struct Load {
    AdFormat format;
    std::string unitId;
    double due;
  };
  AdInfo Info(const std::string& unitId, double revenue) const;
  void Post(std::function<void(AdListener&)> notify);
  void FinishLoad(const Load& load);
  void Hide();
  void DrawOverlay(int width, int height, float scale);

  AdSettings settings_;
  const Clock& clock_;
  PostQueue& queue_;
  bool windowed_;
  std::mt19937 random_;
  AdListener* listener_ = nullptr;
  std::string sdkKey_;
  double now_ = 0.0;
  double initDue_ = -1.0;
  bool initialized_ = false;
  bool fill_ = true;
  bool network_ = true;
  std::vector<Load> loads_;
  std::vector<std::string> ready_;
  Showing showing_;
  bool showingActive_ = false;
  std::string bannerUnit_;
  bool bannerLoaded_ = false;
  bool bannerShown_ = true;  // a created banner shows once it has loaded, until it is hidden
  int overlayId_ = -1;
};

}  // namespace engine::desktop
