// Setting what a screen's reference points at, when it points at anything: a screen's optional parts may
// be missing from its scene, and a missing one is skipped rather than dereferenced.
#pragma once

#include <string>
#include <utility>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ref_setters {

inline void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->SetActive(active);
}

inline void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.get()) t->text = std::move(value);
}

}  // namespace ref_setters
