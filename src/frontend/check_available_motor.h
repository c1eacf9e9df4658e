// Shows each stand's owned marker as the bike list stands when the garage opens.
#pragma once

#include <vector>

#include "frontend/pick_motor.h"
#include "platform/fields.h"
#include "platform/scene.h"

class CheckAvailableMotor : public engine::Component {
 public:
  std::vector<engine::Ref<PickMotor>> listavailable;  // the stands among the direct children, in child order

  void Start() override;
};
