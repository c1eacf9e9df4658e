// The component types of src/core/ (the player data's manager), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterCoreComponents(engine::ComponentRegistry& registry);
