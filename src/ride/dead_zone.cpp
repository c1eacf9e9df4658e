/*
 * Makes DeadZone known to the component registry; it describes no fields.
 */
#include "ride/dead_zone.h"

#include "platform/component_registry.h"

REGISTER_COMPONENT(DeadZone) {}
