// The remote-configuration client: defaults, a fetch with a cache expiry, activation of what was fetched,
// typed values and what is known of the last fetch; and the dependency check of the configuration and
// analytics services.
//
// Backends: the desktop's document client (a JSON object of key to value at an http, https or file URL,
// fetched on a worker thread) and the scripted client of the tests. Every completion runs on the main
// thread: the desktop client posts it to the Engine's post queue. Calls are main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PostQueue;

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
// How the fetch task itself ended (the outcome of the fetch is in FetchInfo).
enum class TaskOutcome { Completed, Faulted, Canceled };

struct FetchInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason failureReason = FetchFailureReason::Invalid;
  double fetchTime = 0.0;         // seconds since 1970 (UTC) of the last successful fetch; 0: never
  double throttledEndTime = 0.0;  // seconds since 1970 (UTC) until which fetches are refused
  std::string failureDetail;      // why the last fetch failed, for the log
};

// A value as a document may hold it.
using ConfigValue = std::variant<double, bool, std::string>;

class RemoteConfigClient {
 public:
  virtual ~RemoteConfigClient() = default;
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Values a key reads as while the activated document has none.
  virtual void SetDefaults(std::vector<std::pair<std::string, ConfigValue>> defaults) = 0;
  // cacheExpirySeconds: a document fetched less long ago is reused instead of asking the server.
  virtual void Fetch(double cacheExpirySeconds, std::function<void(TaskOutcome)> done) = 0;
  // Makes the last fetched document the active one; done(true) once it is, done(false) when nothing could be.
  virtual void Activate(std::function<void(bool)> done) = 0;
  // The active value, else the default; nullopt when the key has neither or holds no number.
  virtual std::optional<double> GetDouble(const std::string& key) const = 0;
  virtual std::optional<std::string> GetString(const std::string& key) const = 0;
  virtual FetchInfo Info() const = 0;
};

// Checks a fetched document: a JSON object whose values are numbers, booleans or texts; a key that has a
// number as its default must hold a number. The values, or nullopt and the reason.
std::optional<std::map<std::string, ConfigValue>> ParseConfigDocument(
    const std::string& text, const std::map<std::string, ConfigValue>& defaults, std::string& reason);

struct DesktopRemoteConfigSettings {
  std::string url;        // http://, https:// or file:// (a plain path is taken as a file)
  std::string cacheFile;  // where the last fetched document and its time are kept between launches
  double timeoutSeconds = 5.0;
  bool networkEnabled = true;  // off: every fetch from http or https fails as if offline
  // Headless runs race through game time: the call waits for its worker, so the answer always arrives
  // at the next frame and runs repeat.
  bool waitForAnswers = false;
};
std::unique_ptr<RemoteConfigClient> MakeDesktopRemoteConfig(DesktopRemoteConfigSettings settings, PostQueue& queue);

// The tests' client: the dependency status, the fetch outcome and the server's document are set by hand;
// completions run when the test calls Complete... (or at once with autoComplete).
class ScriptedRemoteConfig final : public RemoteConfigClient {
 public:
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetDefaults(std::vector<std::pair<std::string, ConfigValue>> d) override;
  void Fetch(double cacheExpirySeconds, std::function<void(TaskOutcome)> done) override;
  void Activate(std::function<void(bool)> done) override;
  std::optional<double> GetDouble(const std::string& key) const override;
  std::optional<std::string> GetString(const std::string& key) const override;
  FetchInfo Info() const override { return info; }

  // What the next fetch finds: the server's values, or a failure.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::map<std::string, ConfigValue> server;
  FetchInfo fetchResult = [] {
    FetchInfo success;
    success.lastFetchStatus = LastFetchStatus::Success;
    return success;
  }();
  TaskOutcome fetchOutcome = TaskOutcome::Completed;
  bool activationSucceeds = true;
  bool autoComplete = true;  // complete every call at once
  void CompleteFetch();
  void CompleteActivation();

  std::vector<std::pair<std::string, ConfigValue>> defaults;
  std::map<std::string, ConfigValue> fetched;
  std::map<std::string, ConfigValue> active;
  FetchInfo info;
  std::vector<double> fetchExpiries;
  int activations = 0;

 private:
  std::function<void(TaskOutcome)> pendingFetch_;
  std::function<void(bool)> pendingActivation_;
};

}  // namespace engine
