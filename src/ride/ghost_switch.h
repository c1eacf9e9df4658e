// GhostSwitch: the pause panel's switch for the best ride's ghost, a round button beside the sound toggles
// reading "GHOST" over "ON" or "OFF". GhostRide makes it in code when the ride starts, so the ride scenes
// carry nothing for it; the choice is stored under GhostRide::kShownKey and holds for every later ride.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class GhostRide;

class GhostSwitch : public engine::Component {
 public:
  // Puts the switch on the pause panel (the HUD's "UISetting"); returns it.
  static GhostSwitch& AddTo(engine::GameObject& pausePanel, GhostRide& ghost);

  void OnClick();
  bool on() const;

 private:
  void ShowState();

  engine::Ref<GhostRide> ghost_;
  engine::Image* face_ = nullptr;
  engine::Text* state_ = nullptr;
};
