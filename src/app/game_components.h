// Every component type of the game, registered into an Engine in one written order.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace app {
void RegisterGameComponents(engine::ComponentRegistry& registry);
}
