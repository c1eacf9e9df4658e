// The record path of analytics: turns a record's fields into an event with named text parameters, once
// the analytics service has reported its dependencies available. Persistent; the first one registers.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "monetisation/tracker_records.h"
#include "platform/fields.h"
#include "platform/scene.h"

class TrackerController : public engine::Component {
 public:
  static void Describe(engine::FieldTable<TrackerController>& fields);

  static inline engine::Ref<TrackerController> _instance;
  // _instance, or the first TrackerController among the loaded objects (kept in _instance).
  static TrackerController* Instance();

  static constexpr const char* _null = "NONE";
  std::vector<std::string> parameterName;   // scratch, reused for every record
  std::vector<std::string> parameterValue;  // scratch

  void Awake() override;
  void Start() override;

  // Raised at most once, possibly from the analytics service's own thread.
  bool analyticsIsReady() const { return ready_->load(std::memory_order_acquire); }

  template <class Record>
  void LogEvent(const Record& eventType) {
    if (!analyticsIsReady()) return;  // lost, not queued
    parameterName.clear();
    parameterValue.clear();
    eventType.ForEachField([this](const char* field, records::FieldValue value) {
      if (!value || *value == _null) return;
      parameterName.emplace_back(field);
      parameterValue.emplace_back(*value);
    });
    SendCollected();
  }
  void SetUserProperties(const USER_PROPERTIES& eventType);
  void LogEventML(const std::string& eventName);

 private:
  void SendCollected();
  std::shared_ptr<std::atomic<bool>> ready_ = std::make_shared<std::atomic<bool>>(false);
};
