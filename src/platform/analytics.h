// The analytics client the game reports to: events with text and number parameters, and user properties.
// The desktop keeps what it is sent in memory and in the log; the event store and the remote-configuration
// client grow here as the monetisation side is built.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<std::string, double>;

struct AnalyticsEvent {
  std::string name;
  std::map<std::string, AnalyticsValue> parameters;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void LogEvent(const AnalyticsEvent& event) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

// Keeps every event and property it is given; the desktop build's client and the tests' observer.
class RecordingAnalytics final : public AnalyticsClient {
 public:
  void LogEvent(const AnalyticsEvent& event) override { events.push_back(event); }
  void SetUserProperty(const std::string& name, const std::string& value) override { userProperties[name] = value; }
  std::vector<AnalyticsEvent> events;
  std::map<std::string, std::string> userProperties;
};

// The current Engine's analytics client.
struct Analytics {
  static void LogEvent(const std::string& name);
  static void LogEvent(const AnalyticsEvent& event);
  static void SetUserProperty(const std::string& name, const std::string& value);
};

}  // namespace engine
