// BikeSwitch: makes one of several bikes in a scene the driven one and the one the ride camera follows.
#pragma once

#include <vector>

#include "platform/scene.h"

class BikeSwitch : public engine::Component {
 public:
  static void Describe(engine::FieldTable<BikeSwitch>& fields);  // for scene data and cloning
  std::vector<engine::Ref<engine::Transform>> Bikes;
  engine::Ref<engine::Transform> MyCamera;

  void CurrentBikeActive(int index);
};
