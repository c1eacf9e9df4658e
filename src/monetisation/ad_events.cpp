/*
 * Passes event names, ad status records and player messages on to the code that handles them. With
 * no live Manager a plain event is dropped, while a toast still appears, drawn by the device and
 * given the current real time.
 */
#include "monetisation/ad_events.h"

#include "core/manager.h"
#include "monetisation/tracker.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace ad_events {

void Send(const std::string& name) {
  if (Manager::instance) Manager::instance->LogEventAnalytics(name);
}

void Status(Feature_AD_STATUS::ACTION_NAME action, const std::optional<std::string>& position,
            Feature_AD_STATUS::STATUS_RESULT result, Feature_AD_STATUS::STATUS_INTERNET internet) {
  Feature_AD_STATUS record;
  record.action_name = action;
  record.status_Ad_position = position;
  record.status_result = result;
  record.status_internet = internet;
  Tracker::LogEvent(record);
}

void Toast(const std::string& text) {
  if (Manager::instance) {
    Manager::instance->ShowMessage(text);
    return;
  }
  auto& engine = engine::Engine::current();
  engine.device().ShowToast(text, engine.clock().realtimeSinceStartup());
}

}  // namespace ad_events
