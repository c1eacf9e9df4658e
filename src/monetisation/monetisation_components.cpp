// One line per component type of this folder (the engine's README says how a type registers); none yet.
#include "monetisation/monetisation_components.h"

#include "platform/component_registry.h"

void RegisterMonetisationComponents([[maybe_unused]] engine::ComponentRegistry& registry) {}
