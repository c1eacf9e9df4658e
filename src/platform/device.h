// Device services: the log, short toasts, the link opener, the application and device identity, network
// reachability and the local date and time. Desktop and scripted backends; a phone port adds its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month and day from 1
  int hour = 0, minute = 0, second = 0;
  int dayOfYear() const;                // from 1
  long daysSinceEpoch() const;          // whole days since 1970-01-01 of the date part
};

struct Toast {
  std::string text;
  double shownAt = 0.0;   // real time, seconds
  static constexpr double kShortSeconds = 2.0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual void Log(const std::string& line) = 0;
  // A short notice over the game; the window draws the recent ones, headless runs keep the record.
  virtual void ShowToast(const std::string& text, double realNow);
  virtual void OpenUrl(const std::string& url) = 0;
  virtual std::string ApplicationId() const = 0;
  virtual std::string DeviceId() const = 0;
  virtual bool IsNetworkReachable() const = 0;
  virtual LocalDateTime Now() const = 0;
  // Keeps the screen awake (no screen saver, no dimming) while the game runs, or lets it sleep again.
  virtual void SetScreenNeverSleeps(bool never) { screenNeverSleeps_ = never; }
  bool screenNeverSleeps() const { return screenNeverSleeps_; }

  const std::vector<Toast>& toasts() const { return toasts_; }
  // Toasts still on screen at realNow.
  std::vector<Toast> VisibleToasts(double realNow) const;

 private:
  std::vector<Toast> toasts_;
  bool screenNeverSleeps_ = false;
};

// The desktop: log to standard error, links through the desktop's opener, a device id kept in the data
// directory, reachability from the network interfaces, the local clock.
std::unique_ptr<Device> MakeDesktopDevice(const std::string& dataDir, std::string applicationId);

// Everything set by the test or the run script, and everything recorded.
class ScriptedDevice final : public Device {
 public:
  void Log(const std::string& line) override;
  void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
  std::string ApplicationId() const override { return applicationId; }
  std::string DeviceId() const override { return deviceId; }
  bool IsNetworkReachable() const override { return networkReachable; }
  LocalDateTime Now() const override { return now; }

  std::vector<std::string> logLines;
  std::vector<std::string> openedUrls;
  std::string applicationId = "com.motostudio.motorbike";
  std::string deviceId = "scripted-device";
  bool networkReachable = true;
  bool echoLog = false;  // also print log lines to standard error
  LocalDateTime now{2026, 1, 1, 12, 0, 0};
};

}  // namespace engine
