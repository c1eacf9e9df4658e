// One line per component type of the demo scene.
#include "app/demo/demo_components.h"

#include "app/demo/hopper.h"
#include "app/demo/narrator.h"
#include "platform/component_registry.h"

namespace app {

void RegisterDemoComponents(engine::ComponentRegistry& registry) {
  registry.Add<Hopper>("Hopper");
  registry.Add<Narrator>("Narrator");
}

}  // namespace app
