// The analytics client the game reports to: a dependency check, the user id, events whose parameters keep
// the order they were given in, and user properties.
//
// Backends: the desktop's local event store (SQLite in the data folder, optionally sent on to an HTTP
// collector in batches) and the recording client of the tests. Calls are main thread only; the dependency
// check's continuation may run on another thread (the game's ready flag is written from there).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/remote_config.h"

namespace engine {

class PostQueue;

using AnalyticsValue = std::variant<std::string, double>;
// In the order the caller gave them: dashboards read the parameters as sent.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
  std::string name;
  AnalyticsParameters parameters;
  const AnalyticsValue* Find(const std::string& parameter) const;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // done may run on any thread, once.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    done(DependencyStatus::Available);
  }
  virtual void SetUserId(const std::string& /*id*/) {}
  virtual void LogEvent(const AnalyticsEvent& event) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

// Keeps every event and property it is given; the tests' observer.
class RecordingAnalytics final : public AnalyticsClient {
 public:
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override { done(dependencyStatus); }
  void SetUserId(const std::string& id) override { userId = id; }
  void LogEvent(const AnalyticsEvent& event) override { events.push_back(event); }
  void SetUserProperty(const std::string& name, const std::string& value) override { userProperties[name] = value; }
  std::vector<std::string> EventNames() const;

  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::string userId;
  std::vector<AnalyticsEvent> events;
  std::map<std::string, std::string> userProperties;
};

struct EventStoreSettings {
  std::string databaseFile;   // the SQLite event store
  std::string collectorUrl;   // empty: events stay local; else http(s)://host[:port]/path receives batches
  double flushSeconds = 10.0; // real seconds between batches
  int batchSize = 50;
  double timeoutSeconds = 5.0;
  bool waitForAnswers = false;  // headless: each worker is waited for, so runs repeat
};

// The desktop client: every event is stored with its sequence, time, name, ordered parameters, the user's
// properties and id. With a collector, unsent events go out as a JSON array in a POST; a 2xx answer marks
// them sent, anything else keeps them for the next try. nullptr and a log line when the store cannot open.
std::unique_ptr<AnalyticsClient> MakeDesktopAnalytics(EventStoreSettings settings, PostQueue& queue);
// The store's events as JSON lines, oldest first, for --analytics-dump. False when it cannot be read.
bool DumpEventStore(const std::string& databaseFile, std::string& out, std::string& error);

// The current Engine's analytics client.
struct Analytics {
  static void LogEvent(const std::string& name);
  static void LogEvent(const AnalyticsEvent& event);
  static void SetUserProperty(const std::string& name, const std::string& value);
};

}  // namespace engine
