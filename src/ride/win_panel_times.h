// WinPanelTimes: the win panel's ride time, best time, stars, "New best!" and the time the next star asks
// for, filled from the finish that RideProgress booked each time the panel is switched on.
#pragma once

#include <array>

#include "platform/scene.h"
#include "platform/ui.h"

class WinPanelTimes : public engine::Component {
 public:
  static void Describe(engine::FieldTable<WinPanelTimes>& fields);
  engine::Ref<engine::Text> textTime;               // this ride's time
  engine::Ref<engine::Text> textBest;               // the level's best time after this ride
  std::array<engine::Ref<engine::Image>, 3> stars;  // lit ("star") up to the stars earned, else "star_empty"
  engine::Ref<engine::GameObject> newBest;          // the "New best!" badge, shown only for a new best
  engine::Ref<engine::Text> textNextStar;           // what the next star asks for; empty with all three

  void OnEnable() override;
};
