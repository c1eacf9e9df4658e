// The game's pictures, drawn from shapes with ImDrawList: icons, stars, coins, locks, controls. Each draws
// into a rectangle (y down) in the picture's own colours multiplied by a tint.
#pragma once

#include <imgui.h>

#include <string_view>

namespace engine::ui {

// False when there is no picture of that name (nothing is drawn then).
bool DrawPicture(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 tint);

}  // namespace engine::ui
