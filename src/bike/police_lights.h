// PoliceLights: the flashing light bar and siren of a police bike, on the bike's root. With the bar on, a
// 12-step cycle runs at `time` steps a second: red, dark, red, dark, blue, dark, blue, dark, four dark. With
// it off every light is dark and the siren keeps playing muted. The bar's glass on the bike's model glows
// with its lights: a lit colour shows the material's own glow, a dark one none.
#pragma once

#include <vector>

#include <string>

#include "platform/audio.h"
#include "platform/model.h"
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
  engine::Ref<engine::Model> lightBarModel;  // the model that carries the bar's glass; none: lights only
  std::string redMaterial, blueMaterial;     // the glass's materials on that model

  void Start() override;
  void Update() override;

 private:
  void PutRandomClip();
  void SetLights(std::vector<engine::Ref<engine::Light>>& lights, bool on);
  void Show(bool red, bool blue);
  void SetGlass(int material, bool lit);
  int redIndex_ = -1, blueIndex_ = -1;  // of the glass materials on lightBarModel
};
