// Demo: writes a line about the scene to the log once a second of game time.
#pragma once

#include "platform/routines.h"
#include "platform/scene.h"

class Narrator : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Narrator>& fields);  // for scene data and cloning
  float every = 1.0f;
  void Start() override;

 private:
  engine::Routine Tell();
};
