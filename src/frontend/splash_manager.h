// The start-up sequence of the first scene: the version text, the frame rate and screen sleep, a 3 s wait,
// the open-game interstitial when it is due, then the scene at build position 1.
#pragma once

#include <string>

#include "platform/routines.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class SplashManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<SplashManager>& fields);

  engine::Ref<engine::Text> textVersion;
  std::string Version;

  void Start() override;
  // Loads the scene at build position 1 in place of the splash.
  void LoadScene();

 private:
  engine::Routine StartUp();
  engine::Routine LoadOrFallBack(std::string next);
};
