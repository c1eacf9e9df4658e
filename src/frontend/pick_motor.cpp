/*
 * Each stand puts itself in Config::pickMotor as it starts, so among several the last to start
 * stays there.
 */
#include "frontend/pick_motor.h"

#include "core/config.h"

void PickMotor::Describe(engine::FieldTable<PickMotor>& fields) {
  fields.field("ID", &PickMotor::ID)
      .field("PriceToUnlock", &PickMotor::PriceToUnlock)
      .field("PriceReward", &PickMotor::PriceReward)
      .field("Available", &PickMotor::Available);
}

void PickMotor::Start() { Config::pickMotor = this; }
