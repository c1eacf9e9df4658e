// One line per component type of this folder (the engine's README says how a type registers).
#include "core/core_components.h"

#include "core/manager.h"
#include "platform/component_registry.h"

void RegisterCoreComponents(engine::ComponentRegistry& registry) { registry.Add<Manager>("Manager"); }
