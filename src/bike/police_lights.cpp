// The light bar steps through its cycle on the game clock; the siren follows the bar.
#include "bike/police_lights.h"

#include "platform/component_registry.h"
#include "platform/time.h"

void PoliceLights::Describe(engine::FieldTable<PoliceLights>& fields) {
  fields.field("activeLight", &PoliceLights::activeLight)
      .field("time", &PoliceLights::time)
      .field("policeAudioSource", &PoliceLights::policeAudioSource)
      .field("RedLights", &PoliceLights::RedLights)
      .field("BlueLights", &PoliceLights::BlueLights);
}

void PoliceLights::Show(bool red, bool blue) {
  for (auto& l : RedLights)
    if (l) l->setEnabled(red);
  for (auto& l : BlueLights)
    if (l) l->setEnabled(blue);
}

void PoliceLights::Update() {
  engine::AudioSource* siren = policeAudioSource.get();
  if (!activeLight) {
    if (siren && !siren->mute) siren->mute = true;
    Show(false, false);
    return;
  }
  timer = engine::mathf::MoveTowards(timer, 0.0f, engine::Time::deltaTime() * time);
  if (timer == 0.0f) {
    lightNum = lightNum >= 12 ? 1 : lightNum + 1;
    timer = 1.0f;
  }
  if (siren) {
    siren->mute = false;
    if (!siren->isPlaying()) siren->Play();
  }
  switch (lightNum) {
    case 1:
    case 3:
      Show(true, false);
      break;
    case 5:
    case 7:
      Show(false, true);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      Show(false, false);
      break;
    default:
      break;  // the four dark steps leave the lights as they are
  }
}
