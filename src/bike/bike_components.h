// The component types of src/bike/ (the bike, its camera and the ride's helpers), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterBikeComponents(engine::ComponentRegistry& registry);
