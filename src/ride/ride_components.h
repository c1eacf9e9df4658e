// The component types of src/ride/ (the ride: its states, triggers and HUD), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterRideComponents(engine::ComponentRegistry& registry);
