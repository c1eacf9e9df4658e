// The desktop's remote configuration: a JSON document of key to value fetched from a URL on a worker
// thread, answered on the main thread through the post queue. The last good document and the end of a
// throttle are kept in the data folder, so a later launch starts from them; a refused document never
// replaces what is kept.
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/http_get.h"
#include "platform/fields.h"
#include "platform/post_queue.h"
#include "platform/remote_config.h"
#include "platform/wall_clock.h"

namespace engine {
namespace {

// Retry-After in seconds (the date form is rare from a configuration server: a minute is assumed).
double RetryAfterSeconds(const std::string& header) {
  char* end = nullptr;
  double s = std::strtod(header.c_str(), &end);
  if (header.empty() || !end || *end != '\0' || !std::isfinite(s) || s < 0) return 60.0;
  return std::min(s, 86400.0);
}

class DocumentRemoteConfig final : public RemoteConfigClient {
 public:
  DocumentRemoteConfig(DesktopRemoteConfigSettings settings, PostQueue& queue)
      : settings_(std::move(settings)), queue_(queue) {
    LoadCache();
  }
  ~DocumentRemoteConfig() override {
    if (worker_.joinable()) worker_.join();
  }

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    // The client needs its URL to make sense; the server itself is the fetch's business.
    DependencyStatus status = desktop::ParseUrl(settings_.url) ? DependencyStatus::Available : DependencyStatus::UnavailableInvalid;
    Answer([done = std::move(done), status] { done(status); });
  }

  void SetDefaults(std::vector<std::pair<std::string, ConfigValue>> defaults) override {
    defaults_.clear();
    for (auto& [k, v] : defaults) defaults_[k] = v;
  }

  void Fetch(double cacheExpirySeconds, std::function<void(TaskOutcome)> done) override {
    double now = WallClockSeconds();
    if (fetched_ && info_.fetchTime > 0 && now - info_.fetchTime < cacheExpirySeconds) {
      info_.lastFetchStatus = LastFetchStatus::Success;
      Answer([done = std::move(done)] { done(TaskOutcome::Completed); });
      return;
    }
    if (now < info_.throttledEndTime) {
      Fail(FetchFailureReason::Throttled, "throttled by the server");
      Answer([done = std::move(done)] { done(TaskOutcome::Faulted); });
      return;
    }
    auto url = desktop::ParseUrl(settings_.url);
    if (!url || (url->scheme != "file" && !settings_.networkEnabled)) {
      Fail(FetchFailureReason::Error, url ? "no network" : "not a usable address: " + settings_.url);
      Answer([done = std::move(done)] { done(TaskOutcome::Faulted); });
      return;
    }
    if (worker_.joinable()) worker_.join();
    info_.lastFetchStatus = LastFetchStatus::Pending;
    std::weak_ptr<const int> life = life_;
    double timeout = settings_.timeoutSeconds;
    worker_ = std::thread([this, life, url = *url, timeout, done = std::move(done)]() mutable {
      desktop::HttpAnswer answer = desktop::HttpGet(url, timeout);
      queue_.Post([this, life, answer = std::move(answer), done = std::move(done)] {
        if (life.expired()) return;
        done(Finish(answer));
      });
    });
    if (settings_.waitForAnswers) worker_.join();
  }

  void Activate(std::function<void(bool)> done) override {
    bool ok = fetched_.has_value();
    if (ok) active_ = *fetched_;
    Answer([done = std::move(done), ok] { done(ok); });
  }

  std::optional<double> GetDouble(const std::string& key) const override {
    const ConfigValue* v = Find(key);
    if (!v) return std::nullopt;
    if (auto d = std::get_if<double>(v)) return *d;
    if (auto b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
    return std::nullopt;
  }

  std::optional<std::string> GetString(const std::string& key) const override {
    const ConfigValue* v = Find(key);
    if (!v) return std::nullopt;
    if (auto s = std::get_if<std::string>(v)) return *s;
    if (auto b = std::get_if<bool>(v)) return std::string(*b ? "true" : "false");
    return Json(std::get<double>(*v)).dump();
  }

  FetchInfo Info() const override { return info_; }

 private:
  const ConfigValue* Find(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return &it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return &it->second;
    return nullptr;
  }

  // Completions always come a frame later, as from a real service, never inside the call.
  void Answer(std::function<void()> fn) {
    std::weak_ptr<const int> life = life_;
    queue_.Post([life, fn = std::move(fn)] {
      if (!life.expired()) fn();
    });
  }

  void Fail(FetchFailureReason reason, std::string detail) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.failureReason = reason;
    info_.failureDetail = std::move(detail);
  }

  TaskOutcome Finish(const desktop::HttpAnswer& answer) {
    if (answer.status == 429) {
      info_.throttledEndTime = WallClockSeconds() + RetryAfterSeconds(answer.retryAfter);
      Fail(FetchFailureReason::Throttled, "the server answered 429");
      SaveCache();
      return TaskOutcome::Faulted;
    }
    if (answer.status < 200 || answer.status >= 300) {
      Fail(FetchFailureReason::Error, answer.status == 0 ? answer.error : "the server answered " + std::to_string(answer.status));
      return TaskOutcome::Faulted;
    }
    std::string reason;
    auto values = ParseConfigDocument(answer.body, defaults_, reason);
    if (!values) {
      Fail(FetchFailureReason::Error, reason);
      return TaskOutcome::Faulted;
    }
    fetched_ = std::move(*values);
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.fetchTime = WallClockSeconds();
    info_.failureDetail.clear();
    SaveCache();
    return TaskOutcome::Completed;
  }

  void LoadCache() {
    if (settings_.cacheFile.empty()) return;
    std::ifstream in(settings_.cacheFile);
    if (!in) return;
    Json doc = Json::parse(in, nullptr, false);
    if (!doc.is_object()) return;
    if (doc.contains("throttled_until") && doc["throttled_until"].is_number())
      info_.throttledEndTime = doc["throttled_until"].get<double>();
    if (!doc.contains("document") || !doc["document"].is_string()) return;
    std::string reason;
    auto values = ParseConfigDocument(doc["document"].get<std::string>(), {}, reason);
    if (!values) return;
    // The last good document is what the previous launch activated: it is active again from the start.
    fetched_ = *values;
    active_ = *values;
    document_ = doc["document"].get<std::string>();
    if (doc.contains("fetch_time") && doc["fetch_time"].is_number()) info_.fetchTime = doc["fetch_time"].get<double>();
  }

  void SaveCache() {
    if (settings_.cacheFile.empty()) return;
    Json doc = Json::object();
    if (fetched_) {
      Json values = Json::object();
      // Clang 14 cannot capture a structured binding in a lambda; the pair itself can be.
      for (const auto& entry : *fetched_) std::visit([&](const auto& x) { values[entry.first] = x; }, entry.second);
      doc["document"] = values.dump();
      doc["fetch_time"] = info_.fetchTime;
    }
    doc["throttled_until"] = info_.throttledEndTime;
    // Written aside and renamed, so a crash mid-write leaves the last good copy.
    std::string temporary = settings_.cacheFile + ".new";
    {
      std::ofstream out(temporary, std::ios::trunc);
      if (!out) return;
      out << doc.dump() << '\n';
      if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, settings_.cacheFile, ec);
  }

  DesktopRemoteConfigSettings settings_;
  PostQueue& queue_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
  std::thread worker_;
  std::map<std::string, ConfigValue> defaults_;
  std::optional<std::map<std::string, ConfigValue>> fetched_;
  std::map<std::string, ConfigValue> active_;
  std::string document_;
  FetchInfo info_;
};

}  // namespace

std::unique_ptr<RemoteConfigClient> MakeDesktopRemoteConfig(DesktopRemoteConfigSettings settings, PostQueue& queue) {
  return std::make_unique<DocumentRemoteConfig>(std::move(settings), queue);
}

}  // namespace engine
