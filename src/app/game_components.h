// Every component type of the game, registered into an Engine in one written order.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace engine {
class Engine;
}

namespace app {
void RegisterGameComponents(engine::ComponentRegistry& registry);

// The game's static slots (Config, the run's Manager and wallet, the last ad positions) back to their start
// values: every new Engine is a new run.
void ResetGameState();

// Readies a new Engine for the game: ResetGameState, then every component type.
void PrepareGame(engine::Engine& engine);
}
