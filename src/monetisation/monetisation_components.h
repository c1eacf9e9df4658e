// The component types of src/monetisation/ (ads, analytics and remote settings), for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterMonetisationComponents(engine::ComponentRegistry& registry);
