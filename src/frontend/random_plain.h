// Shows one variant of a set: when its object starts, one of its direct children, chosen at random from
// the game's seedable source, is switched on. The children start switched off in the scene.
#pragma once

#include <vector>

#include "platform/scene.h"

class RandomPlain : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> listPlain;

  void Start() override;
};
