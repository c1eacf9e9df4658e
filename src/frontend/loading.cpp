// The loading panel polls its scene load once per frame; the engine reports 0.9 when the scene is ready
// and waits only for the permission to activate it.
#include "frontend/loading.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/config.h"
#include "monetisation/ads_front.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/engine.h"

void Loading::Describe(engine::FieldTable<Loading>& fields) {
  fields.field("NameSecne", &Loading::NameSecne)
      .field("ActiveMode", &Loading::ActiveMode)
      .field("LoadingFiller", &Loading::LoadingFiller)
      .field("LoadingPercentage", &Loading::LoadingPercentage);
}

void Loading::OnEnable() { ads::HideBanner(); }

// Also reached when the panel's scene is unloaded: the banner comes back once the new scene runs.
void Loading::OnDisable() { ads::ShowBanner(); }

void Loading::Start() {
  std::string target;
  if (!ActiveMode) {
    if (!NameSecne.empty()) target = NameSecne[0];
  } else if (Config::_Mode == MODE::FreeMode) {
    if (!NameSecne.empty()) target = NameSecne[0];
  } else if (Config::_Mode == MODE::StuntMode) {
    if (NameSecne.size() > 1) target = NameSecne[1];
  } else {
    return;  // no ride scene for this mode: the panel stays as it is
  }
  if (target.empty()) {
    engine::Log("Loading on '" + gameObject().path() + "': no target scene in NameSecne");
    return;
  }
  LoadScene(target);
}

void Loading::LoadScene(const std::string& name) {
  // The panel owns its load: a panel that goes while holding it must not hold every later load back.
  asynchOperation = engine::Scenes::LoadSceneAsync(name, this);
  asynchOperation->allowSceneActivation = false;
  target_ = name;
}

void Loading::Update() {
  if (asynchOperation && asynchOperation->failed()) {
    LoadFailed();
    return;
  }
  if (!asynchOperation || asynchOperation->isDone()) return;
  float progress = asynchOperation->progress();
  if (LoadingFiller) LoadingFiller->fillAmount = progress;
  if (progress == 0.9f) asynchOperation->allowSceneActivation = true;
  if (LoadingPercentage) {
    LoadingPercentage->text = PercentText(progress);
  }
}

// A scene that cannot be opened never leaves the player on the panel: the menu comes instead, and if the
// menu itself failed the panel goes away over the current screen.
void Loading::LoadFailed() {
  const std::string failed = target_;
  asynchOperation.reset();
  auto& engine = engine::Engine::current();
  engine::Log("Loading on '" + gameObject().path() + "': the scene \"" + failed + "\" could not be loaded");
  engine.device().ShowToast("Could not open the next screen", engine.clock().realtimeSinceStartup());
  if (failed != kMenuScene) {
    LoadScene(kMenuScene);
    return;
  }
  gameObject().SetActive(false);
}

std::string Loading::PercentText(float progress) {
  float percent = progress * 100.0f;
  // nearbyint rounds half to even in the default rounding mode.
  double rounded = std::nearbyint(static_cast<double>(percent) * 100.0) / 100.0;
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded);
  std::string out(buffer.data(), result.ptr);
  if (out == "-0") out = "0";
  out += " %";
  return out;
}
