// CharacterRip: the points on a bike where a rider holds on and sits, handed to the rider at the start of a
// ride, and the bike's crash sound.
#pragma once

#include <array>

#include "platform/scene.h"

class CharacterRip : public engine::Component {
 public:
  static void Describe(engine::FieldTable<CharacterRip>& fields);  // for scene data and cloning
  // Right-hand grip, left-hand grip, right foot peg, left foot peg, the bike root, the event point (where
  // the rider's ray checks start).
  std::array<engine::Ref<engine::Transform>, 6> AllTranform;
  engine::Ref<engine::GameObject> audioSource;  // the object carrying the crash sound
  // 0..1: how far a rider sits up on this bike (a cruiser's high, near bars: 1); the rider's "upright".
  float sitUp = 0.0f;
};
