// The light bar's cycle and siren.
#include "bike/police_lights.h"

#include "platform/random.h"
#include "platform/time.h"

void PoliceLights::Describe(engine::FieldTable<PoliceLights>& fields) {
  fields.field("activeLight", &PoliceLights::activeLight)
      .field("time", &PoliceLights::time)
      .field("policeAudioSource", &PoliceLights::policeAudioSource)
      .field("policeAudioClips", &PoliceLights::policeAudioClips)
      .field("RedLights", &PoliceLights::RedLights)
      .field("BlueLights", &PoliceLights::BlueLights)
      .field("onIntensity", &PoliceLights::onIntensity);
}

void PoliceLights::PutRandomClip() {
  if (!policeAudioSource || policeAudioClips.empty()) return;
  int pick = engine::Random::current().Range(0, static_cast<int>(policeAudioClips.size()));
  policeAudioSource->clip = policeAudioClips[static_cast<size_t>(pick)];
}

void PoliceLights::Start() {
  if (policeAudioClips.empty() || !policeAudioSource) return;
  PutRandomClip();
  policeAudioSource->loop = true;
  policeAudioSource->Play();
}

void PoliceLights::SetLights(std::vector<engine::Ref<engine::Light>>& lights, bool on) {
  for (auto& light : lights) {
    if (!light) continue;
    light->intensity = on ? onIntensity : 0.0f;
    if (light->enabled() != on) light->setEnabled(on);
  }
}

void PoliceLights::Update() {
  if (!activeLight) {
    if (policeAudioSource && !policeAudioSource->mute) {
      PutRandomClip();
      policeAudioSource->mute = true;
    }
    SetLights(RedLights, false);
    SetLights(BlueLights, false);
    return;
  }
  timer = engine::mathf::MoveTowards(timer, 0.0f, engine::Time::deltaTime() * time);
  if (timer == 0.0f) {
    lightNum = lightNum >= 12 ? 1 : lightNum + 1;
    timer = 1.0f;
  }
  if (policeAudioSource) {
    policeAudioSource->mute = false;
    if (!policeAudioSource->isPlaying()) policeAudioSource->Play();
  }
  switch (lightNum) {
    case 1:
    case 3:
      SetLights(RedLights, true);
      SetLights(BlueLights, false);
      break;
    case 5:
    case 7:
      SetLights(BlueLights, true);
      SetLights(RedLights, false);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      SetLights(RedLights, false);
      SetLights(BlueLights, false);
      break;
    default:
      break;  // 9 to 12: the bar stays dark
  }
}
