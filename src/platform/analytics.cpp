/*
 * Searches and lists analytics events, and forwards the static logging calls to the client of
 * whichever Engine is current at that moment.
 */
#include "platform/analytics.h"

#include "platform/engine.h"

namespace engine {

// The first match wins when a name repeats; the pointer is into parameters, so changing that
// vector can invalidate it.
const AnalyticsValue* AnalyticsEvent::Find(const std::string& parameter) const {
  for (const auto& [name, value] : parameters)
    if (name == parameter) return &value;
  return nullptr;
}

// Repeats stay, in logging order.
std::vector<std::string> RecordingAnalytics::EventNames() const {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name);
  return names;
}

void Analytics::LogEvent(const std::string& name) { Engine::current().analytics().LogEvent({name, {}}); }
void Analytics::LogEvent(const AnalyticsEvent& event) { Engine::current().analytics().LogEvent(event); }
void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  Engine::current().analytics().SetUserProperty(name, value);
}

}  // namespace engine
