// Where the player's data lives on this machine.
#pragma once

#include <string>

namespace app {

// $XDG_DATA_HOME/motorbike, else ~/.local/share/motorbike.
std::string DefaultDataDir();
// Creates dir (and parents) when missing; false with a message when it cannot.
bool EnsureDir(const std::string& dir, std::string& error);

}  // namespace app
