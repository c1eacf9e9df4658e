#include "platform/analytics.h"

#include "platform/engine.h"

namespace engine {

void Analytics::LogEvent(const std::string& name) { Engine::current().analytics().LogEvent({name, {}}); }
void Analytics::LogEvent(const AnalyticsEvent& event) { Engine::current().analytics().LogEvent(event); }
void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  Engine::current().analytics().SetUserProperty(name, value);
}

}  // namespace engine
