// How screens ask for ads. Every screen goes through these four calls; the ad manager, when one is alive,
// decides what is shown. Without one (a scene run on its own, a test) an interstitial's step runs at once
// and a rewarded video is never ready, so nothing is granted.
#pragma once

#include <functional>
#include <string>

namespace ads {

// Runs actionDone exactly once: when the interstitial closes, or at once when none is shown.
void ShowAdUnit(std::function<void()> actionDone, const std::string& position, bool ignore_ads_interval = false);
// Runs actionDone only if the video's reward is earned; returns at once in every case.
void ShowRewardVideo(std::function<void()> actionDone, const std::string& position);
void ShowBanner();
void HideBanner();

}  // namespace ads
