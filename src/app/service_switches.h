// Switches of the desktop services that a run script can pull while the game runs.
#pragma once

namespace engine {
class Engine;
}

namespace app {

// Takes the network away from (or gives it back to) the ad network and the device's reachability.
void SetNetworkOn(engine::Engine& engine, bool on);

}  // namespace app
