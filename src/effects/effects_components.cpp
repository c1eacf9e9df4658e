// One line per component type of this folder (the engine's README says how a type registers); none yet.
#include "effects/effects_components.h"

#include "platform/component_registry.h"

void RegisterEffectsComponents([[maybe_unused]] engine::ComponentRegistry& registry) {}
