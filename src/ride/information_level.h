// A level's spawn point and its two rewards, as the level's scene data gives them.
#pragma once

#include <cstdint>

#include "platform/fields.h"
#include "platform/scene.h"

struct InformationLevel {
  engine::Ref<engine::Transform> SpawnMotor;  // the bike's start, and its first respawn point
  std::int32_t Coin = 0;                      // coins credited by Next on the win panel
  std::int32_t CoinBonus = 0;                 // coins credited by the rewarded video on the win panel

  static void Describe(engine::FieldTable<InformationLevel>& fields) {
    fields.field("SpawnMotor", &InformationLevel::SpawnMotor)
        .field("Coin", &InformationLevel::Coin)
        .field("CoinBonus", &InformationLevel::CoinBonus);
  }
};
