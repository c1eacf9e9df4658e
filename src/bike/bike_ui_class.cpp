// The dashboard's field table and its gear and needle rules.
#include "bike/bike_ui_class.h"

#include <cstdio>

void BikeUIClass::Describe(engine::FieldTable<BikeUIClass>& fields) {
  fields.field("tachometerNeedle", &BikeUIClass::tachometerNeedle)
      .field("barShiftGUI", &BikeUIClass::barShiftGUI)
      .field("speedText", &BikeUIClass::speedText)
      .field("GearText", &BikeUIClass::GearText);
}

namespace dashboard {

GearDisplay Gear(bool automaticGear, bool neutral, int gear, float speed) {
  GearDisplay d{{'N', 0, 0, 0}, kWhite};
  auto number = [&] {
    std::snprintf(d.label, sizeof d.label, "%d", gear % 100);
    d.color = kGreen;
  };
  if (automaticGear) {
    if (gear >= 1 && speed > 1.0f) {
      number();
    } else if (speed > 1.0f) {
      d = {{'R', 0, 0, 0}, kRed};
    }
    return d;
  }
  if (neutral) return d;
  if (gear == 0) return {{'R', 0, 0, 0}, kRed};
  number();
  return d;
}

// The needle image rotates by -thisAngle about z, so this is the angle the camera stores as thisAngle.
float NeedleAngle(float motorRPM) { return engine::mathf::Clamp(motorRPM / 20.0f - 175.0f, -180.0f, 90.0f); }

}  // namespace dashboard
