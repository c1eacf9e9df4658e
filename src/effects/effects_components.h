// The component types of src/effects/ (image effects and other visual extras), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterEffectsComponents(engine::ComponentRegistry& registry);
