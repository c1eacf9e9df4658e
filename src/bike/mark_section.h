// One point of a skid-mark ribbon, as the level's Skidmarks keeps it in its ring buffer.
#pragma once

#include "platform/mathf.h"

struct markSection {
  engine::Vec3 pos{0.0f};     // world position, lifted off the ground
  engine::Vec3 normal{0.0f};  // ground normal
  engine::Vec4 tangent{0.0f}; // (side direction, 1)
  engine::Vec3 posl{0.0f}, posr{0.0f};  // left and right edge of the ribbon here
  float intensity = 0.0f;     // 0..1 opacity
  int lastIndex = -1;         // previous point of the same ribbon; -1 starts a ribbon
};
