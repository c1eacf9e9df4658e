// IKPointsClass: where the rider's hands and feet go on the bike (the grips and the foot pegs).
#pragma once

#include "platform/fields.h"

struct IKPointsClass {
  engine::Ref<engine::Transform> rightHand, leftHand, rightFoot, leftFoot;
  static void Describe(engine::FieldTable<IKPointsClass>& fields);
};
