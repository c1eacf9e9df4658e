// The component types of src/frontend/ (menus, shop and screens), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterFrontendComponents(engine::ComponentRegistry& registry);
