// One bike stand of the garage: which bike it holds and what the bike costs. Its object carries the trigger
// zone the walking rider enters.
#pragma once

#include <cstdint>

#include "platform/fields.h"
#include "platform/scene.h"

class PickMotor : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PickMotor>& fields);
  std::int32_t ID = 0;             // index in the bike ownership list
  std::int32_t PriceToUnlock = 0;  // coins; 0: not for sale
  std::int32_t PriceReward = 0;    // rewarded videos that unlock it; 0: no video unlock
  engine::Ref<engine::GameObject> Available;  // shown while the bike is owned

  void Start() override;
};
