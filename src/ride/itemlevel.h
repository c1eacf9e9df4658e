// Itemlevel: marks the root object of one level of a ride scene and carries its spawn and rewards.
#pragma once

#include "ride/information_level.h"

class Itemlevel : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Itemlevel>& fields);
  InformationLevel informationLevel;

  void Awake() override;
  // The level as the engine prints a scene component: "Level 3 (Itemlevel)"; used in event names.
  std::string TextForm() const;
};
