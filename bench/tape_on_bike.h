// Puts a tape deck playing the given tape on the ridden bike, as the program's ride harness does for
// --replay: in its Start, right after the ride set-up's, on the first frame of the scene.
#pragma once

#include <cstddef>

#include "bike/bike_control.h"
#include "core/config.h"
#include "platform/scene.h"
#include "ride/gameplay_manager.h"
#include "ride/ride_tape.h"
#include "ride/ride_tape_deck.h"

class TapeOnBike : public engine::Component {
 public:
  RideTape* tape = nullptr;
  std::size_t* position = nullptr;
  void Start() override {
    if (!Config::gameplayManager || !Config::gameplayManager->Bike) return;
    auto* deck = Config::gameplayManager->Bike->GetComponent<RideTapeDeck>();
    if (!deck) deck = &Config::gameplayManager->Bike->gameObject().AddComponent<RideTapeDeck>();
    deck->tape = tape;
    deck->position = position;
    deck->startPosition = 0;
    deck->recording = false;
  }
};
