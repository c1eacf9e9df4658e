// The desktop device: standard error for the log, the desktop's URL opener run without a shell, a device id
// generated once and kept in the data directory, reachability from the network interfaces.
#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "platform/device.h"

extern char** environ;

namespace engine {
namespace {

std::string LoadOrCreateDeviceId(const std::string& dataDir) {
  std::filesystem::path file = std::filesystem::path(dataDir) / "device_id";
  std::ifstream in(file);
  std::string id;
  if (in && std::getline(in, id) && id.size() == 32) return id;
  std::random_device entropy;
  std::mt19937_64 rng((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  static const char* hex = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 32; ++i) id += hex[rng() & 15];
  std::ofstream out(file);
  out << id << '\n';
  return id;
}

class DesktopDevice final : public Device {
 public:
  DesktopDevice(const std::string& dataDir, std::string applicationId)
      : applicationId_(std::move(applicationId)), deviceId_(LoadOrCreateDeviceId(dataDir)) {}

  void Log(const std::string& line) override { std::cerr << line << '\n'; }

  void OpenUrl(const std::string& url) override {
    // The URL is one argument to the opener, never shell text.
    char opener[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
      Log("device: cannot start xdg-open for " + url);
      return;
    }
    int status = 0;
    waitpid(pid, &status, WNOHANG);
  }

  void SetScreenNeverSleeps(bool never) override {
    Device::SetScreenNeverSleeps(never);
    // The hint covers a window made later; the call covers the one that is open.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, never ? "0" : "1");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (never) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }

  std::string ApplicationId() const override { return applicationId_; }
  std::string DeviceId() const override { return deviceId_; }

  bool IsNetworkReachable() const override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
        continue;
      if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) up = true;
    }
    freeifaddrs(list);
    return up;
  }

  LocalDateTime Now() const override {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }

 private:
  std::string applicationId_;
  std::string deviceId_;
};

}  // namespace

std::unique_ptr<Device> MakeDesktopDevice(const std::string& dataDir, std::string applicationId) {
  return std::make_unique<DesktopDevice>(dataDir, std::move(applicationId));
}

}  // namespace engine
