// The static front door of the record path: forwards to the live TrackerController, or drops the record
// when there is none.
#pragma once

#include "monetisation/tracker_controller.h"
#include "monetisation/tracker_records.h"

struct Tracker {
  template <class Record>
  static void LogEvent(const Record& eventType) {
    if (TrackerController* controller = TrackerController::Instance()) controller->LogEvent(eventType);
  }
  static void SetUserProperties(const USER_PROPERTIES& eventType) {
    if (TrackerController* controller = TrackerController::Instance()) controller->SetUserProperties(eventType);
  }
  static void LogEventML(ML_EVENT_TYPE eventName) {
    if (TrackerController* controller = TrackerController::Instance())
      controller->LogEventML(std::string(MlEventTypeName(eventName)));
  }
};
