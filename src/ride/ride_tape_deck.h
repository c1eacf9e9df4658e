// RideTapeDeck: sits on the ridden bike after its controller and, every physics step, either records the
// touch inputs written this step (quantised in place, so the ride is exactly what the tape holds) or writes
// the tape's next step into them. The tape and its position belong to the caller and outlive scene reloads,
// so a ride that is retried after a dead zone continues the same tape.
#pragma once

#include <cstddef>

#include "platform/scene.h"
#include "ride/ride_tape.h"

class BikeControl;

class RideTapeDeck : public engine::Component {
 public:
  RideTape* tape = nullptr;
  std::size_t* position = nullptr;  // the next step of the tape
  std::size_t startPosition = 0;    // where the tape stood when this ride began (set at Start)
  bool recording = false;

  void Start() override;
  void FixedUpdate() override;

 private:
  BikeControl* bike_ = nullptr;
};
