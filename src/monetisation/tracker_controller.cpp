/*
 * Registers one persistent controller, sets the device's id as the analytics user and asks the
 * service for its dependencies. LogEvent fills the two scratch vectors and SendCollected turns
 * them into an event, so their contents belong to one record at a time. Records and user
 * properties are dropped until ready_ is set.
 */
#include "monetisation/tracker_controller.h"

#include "platform/analytics.h"
#include "platform/fields.h"
#include "platform/device.h"
#include "platform/engine.h"

void TrackerController::Describe([[maybe_unused]] engine::FieldTable<TrackerController>& fields) {}

// Searches the world only while nothing is registered, so a call made before Awake can already
// register a controller.
TrackerController* TrackerController::Instance() {
  if (!_instance) {
    auto found = engine::Engine::current().world().FindObjectsOfType<TrackerController>();
    if (!found.empty()) _instance = found.front();
  }
  return _instance.get();
}

void TrackerController::Awake() {
  // Instance() may have registered this very object before its Awake, so identity is tested as
  // well.
  if (_instance && _instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
  auto& engine = engine::Engine::current();
  engine.analytics().SetUserId(engine.device().DeviceId());
  engine::DontDestroyOnLoad(&gameObject());
}

void TrackerController::Start() {
  if (_instance.get() != this) return;
  auto& engine = engine::Engine::current();
  // The callback shares ownership of the flag instead of capturing this, so the flag outlives a
  // controller destroyed before the answer.
  std::shared_ptr<std::atomic<bool>> ready = ready_;
  engine::PostQueue& posts = engine.posts();
  // The answer may come on the service's thread: only the flag is written there; the log lines go to
  // the main thread.
  engine.analytics().CheckAndFixDependencies([ready, &posts](engine::DependencyStatus status) {
    if (status == engine::DependencyStatus::Available) {
      ready->store(true, std::memory_order_release);
      return;
    }
    std::string name = engine::DependencyStatusName(status);
    posts.Post([name] {
      engine::Log("Could not resolve all analytics dependencies: " + name);
      engine::Log("Analytics dependency check failed");
    });
  });
}

void TrackerController::SendCollected() {
  if (parameterValue.empty()) return;
  engine::AnalyticsEvent event;
  event.name = parameterValue.front();
  // Starts at 1 because entry 0 became the event name: ad_status followed by _force_ads gives
  // event ad_status with one parameter, action_name.
  for (size_t i = 1; i < parameterValue.size(); ++i) event.parameters.emplace_back(parameterName[i], parameterValue[i]);
  engine::Analytics::LogEvent(event);
}

void TrackerController::SetUserProperties(const USER_PROPERTIES& eventType) {
  if (!analyticsIsReady()) return;
  std::vector<std::string> values;
  // Absent fields are kept as empty text, so both indices below exist.
  eventType.ForEachField([&](const char*, records::FieldValue value) { values.emplace_back(value.value_or("")); });
  engine::Analytics::SetUserProperty(values[0], values[1]);
}

void TrackerController::LogEventML(const std::string& eventName) { engine::Analytics::LogEvent(eventName); }
