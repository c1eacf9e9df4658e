// Showing and hiding the panels and buttons a screen refers to: a reference the scene left empty (or whose
// object is gone) is passed over, so one missing button never stops the rest of a screen's step.
#pragma once

#include "platform/scene.h"

namespace panel_switch {

inline void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

inline bool IsShown(const engine::Ref<engine::GameObject>& object) {
  engine::GameObject* o = object.get();
  return o && o->activeInHierarchy();
}

}  // namespace panel_switch
