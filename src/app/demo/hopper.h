// Demo: hops up and down on a timed routine, each hop a tween.
#pragma once

#include "platform/routines.h"
#include "platform/scene.h"

class Hopper : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Hopper>& fields);  // for scene data and cloning
  float height = 1.0f;
  float interval = 0.75f;
  int hops = 0;
  void Start() override;

 private:
  engine::Routine Hop();
};
