// BikeUIClass: the dashboard elements the ride camera drives (speed, gear, rev needle, nitro bar), and the
// rules that turn the bike's state into what they show.
#pragma once

#include <string>

#include "platform/fields.h"
#include "platform/ui.h"

struct BikeUIClass {
  engine::Ref<engine::Image> tachometerNeedle;  // rotated about its pivot as the rev needle
  engine::Ref<engine::Image> barShiftGUI;       // filled by the nitro and wheelie reserve
  engine::Ref<engine::Text> speedText;
  engine::Ref<engine::Text> GearText;
  static void Describe(engine::FieldTable<BikeUIClass>& fields);
};

// What the gear display shows: the label and its colour.
struct GearDisplay {
  char label[4];  // "N", "R" or the gear number (at most two digits)
  engine::Vec4 color;
};

namespace dashboard {
inline const engine::Vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline const engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline const engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// speed: the speedometer value; gear: the gearbox index (0 is reverse).
GearDisplay Gear(bool automaticGear, bool neutral, int gear, float speed);
// The rev needle's thisAngle (degrees) for an engine speed (rpm); the needle is drawn at -thisAngle, so it
// stands at 175 with the engine stopped and at -90 from 5300 rpm up.
float NeedleAngle(float motorRPM);
}  // namespace dashboard
