// PoliceLights: the flashing light bar and siren of a police bike, on the bike's root. With the bar on, a
// 12-step cycle runs at `time` steps a second: red, dark, red, dark, blue, dark, blue, dark, four dark. With
// it off every light is dark and the siren keeps playing muted.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"

class PoliceLights : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PoliceLights>& fields);  // for scene data and cloning
  bool activeLight = true;
  float time = 20.0f;  // flash steps per second
  engine::Ref<engine::AudioSource> policeAudioSource;  // the siren
  std::vector<const engine::AudioClip*> policeAudioClips;
  std::vector<engine::Ref<engine::Light>> RedLights, BlueLights;
  float timer = 0.0f;
  int lightNum = 0;
  float onIntensity = 6.0f;  // what a lit light of the bar shines with

  void Start() override;
  void Update() override;

 private:
  void PutRandomClip();
  void SetLights(std::vector<engine::Ref<engine::Light>>& lights, bool on);
};
