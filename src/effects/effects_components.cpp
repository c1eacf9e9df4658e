// One line per component type of this folder (the engine's README says how a type registers).
#include "effects/effects_components.h"

#include "effects/mobile_motion_blur.h"
#include "effects/shining.h"
#include "effects/spinner.h"
#include "platform/component_registry.h"

void RegisterEffectsComponents(engine::ComponentRegistry& registry) {
  registry.Add<MobileMotionBlur>("MobileMotionBlur");
  registry.Add<Shining>("Shining");
  registry.Add<Spinner>("Spinner");
}
