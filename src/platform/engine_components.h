// The engine's own component types (render, physics, audio, UI), for a program's start-up list.
#pragma once

namespace engine {

class ComponentRegistry;
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
