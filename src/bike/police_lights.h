// PoliceLights: the flashing light bar of a police bike, switched by the ride camera's light-bar button.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/render.h"

class PoliceLights : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PoliceLights>& fields);  // for scene data and cloning
  bool activeLight = true;
  float time = 20.0f;  // flash steps per second
  engine::Ref<engine::AudioSource> policeAudioSource;  // the siren; keeps playing muted while the bar is off
  std::vector<engine::Ref<engine::Light>> RedLights, BlueLights;
  float timer = 0.0f;
  int lightNum = 0;  // step of the 12-step cycle: red, dark, red, dark, blue, dark, blue, dark, 4 x dark

  void Update() override;

 private:
  void Show(bool red, bool blue);
};
