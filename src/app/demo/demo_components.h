// The demo scene's little components, for the program's start-up list.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace app {
void RegisterDemoComponents(engine::ComponentRegistry& registry);
}
