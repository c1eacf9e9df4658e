/*
 * Both branches leave quantised tape values in the bike's three inputs, and the caller's position
 * advances once per step either way.
 */
#include "ride/ride_tape_deck.h"

#include "bike/bike_control.h"

void RideTapeDeck::Start() {
  bike_ = GetComponent<BikeControl>();
  if (position) startPosition = *position;
}

void RideTapeDeck::FixedUpdate() {
  if (!bike_ || !tape || !position) return;
  if (recording) {
    TapeStep step{RideTape::Quantise(bike_->accelFwd), RideTape::Quantise(bike_->accelBack),
                  RideTape::Quantise(bike_->steerAmount)};
    bike_->accelFwd = step.accelFwd;
    bike_->accelBack = step.accelBack;
    bike_->steerAmount = step.steerAmount;
    tape->steps.push_back(step);
  } else {
    // Past the end of the tape a default TapeStep is written rather than the last step again.
    TapeStep step = *position < tape->steps.size() ? tape->steps[*position] : TapeStep{};
    bike_->accelFwd = step.accelFwd;
    bike_->accelBack = step.accelBack;
    bike_->steerAmount = step.steerAmount;
  }
  ++*position;
}
