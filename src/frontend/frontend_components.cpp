// One line per component type of this folder (the engine's README says how a type registers).
#include "frontend/frontend_components.h"

#include "frontend/loading.h"
#include "platform/component_registry.h"

void RegisterFrontendComponents(engine::ComponentRegistry& registry) {
  registry.Add<Loading>("Loading");
}
