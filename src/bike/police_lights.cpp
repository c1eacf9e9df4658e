// The light bar's cycle and siren.
#include "bike/police_lights.h"

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/time.h"

// Runs a countdown in Update to choose which colour of the bar shows, then writes that choice to
// the lights and the glass together. Start must run first, as it turns the material names into the
// indices SetGlass uses and sets the siren going. While the bar is off, Update darkens it and
// leaves the step and countdown as they were, so switching on resumes from there.
void PoliceLights::Describe(engine::FieldTable<PoliceLights>& fields) {
  fields.field("activeLight", &PoliceLights::activeLight)
      .field("time", &PoliceLights::time)
      .field("policeAudioSource", &PoliceLights::policeAudioSource)
      .field("policeAudioClips", &PoliceLights::policeAudioClips)
      .field("RedLights", &PoliceLights::RedLights)
      .field("BlueLights", &PoliceLights::BlueLights)
      .field("onIntensity", &PoliceLights::onIntensity)
      .field("lightBarModel", &PoliceLights::lightBarModel)
      .field("redMaterial", &PoliceLights::redMaterial)
      .field("blueMaterial", &PoliceLights::blueMaterial);
}

void PoliceLights::PutRandomClip() {
  if (!policeAudioSource || policeAudioClips.empty()) return;
  int pick = engine::Random::current().Range(0, static_cast<int>(policeAudioClips.size()));
  policeAudioSource->clip = policeAudioClips[static_cast<size_t>(pick)];
}

void PoliceLights::Start() {
  if (lightBarModel) {
    redIndex_ = lightBarModel->MaterialIndex(redMaterial);
    blueIndex_ = lightBarModel->MaterialIndex(blueMaterial);
    for (const std::string* material : {&redMaterial, &blueMaterial})
      if (!material->empty() && lightBarModel->MaterialIndex(*material) < 0)
        engine::Log("PoliceLights on '" + name() + "': the model has no material '" + *material + "'; it does not flash");
  }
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

// ClearEmission drops the black override so that the material's own glow returns. A negative
// index, for a material Start did not find, is skipped.
void PoliceLights::SetGlass(int material, bool lit) {
  if (!lightBarModel || material < 0) return;
  if (lit)
    lightBarModel->ClearEmission(material);
  else
    lightBarModel->SetEmission(material, engine::Vec3(0.0f));
}

void PoliceLights::Show(bool red, bool blue) {
  SetLights(RedLights, red);
  SetLights(BlueLights, blue);
  SetGlass(redIndex_, red);
  SetGlass(blueIndex_, blue);
}

void PoliceLights::Update() {
  if (!activeLight) {
    // The mute flag marks the switch-off as handled: a new clip is drawn once, not on every dark
    // frame.
    if (policeAudioSource && !policeAudioSource->mute) {
      PutRandomClip();
      policeAudioSource->mute = true;
    }
    Show(false, false);
    return;
  }
  timer = engine::mathf::MoveTowards(timer, 0.0f, engine::Time::deltaTime() * time);
  // MoveTowards stops exactly at 0, so the equality test is reached. At 20 steps a second and 0.02
  // s frames the timer loses 0.4 a frame: 1, 0.6, 0.2, 0, three frames to a step. The excess is
  // dropped, so a frame advances one step at most.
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
      break;  // 9 to 12: the bar stays dark
  }
}
