// How a renderer draws UI pictures that carry a material with a shader: the drawer brackets the picture's
// triangles with an ImGui callback that hands the renderer a MaterialDraw, and a reset of ImGui's own state
// after them. Without a hook (headless, or a renderer that has none) such pictures draw plainly.
#pragma once

#include <imgui.h>

#include "platform/render.h"

namespace engine::ui {

// One picture drawn through its material. The picture's rectangle on the screen (ImGui's display
// coordinates, y down) is origin + u * axisX + v * axisY for u, v in 0..1, u along its width from the left
// and v down its height from the top.
struct MaterialDraw {
  const Material* material = nullptr;
  ImVec2 origin, axisX, axisY;
};

// Called while ImGui's draw data is drawn, just before the picture's triangles; the renderer binds its
// program for the material here (keeping ImGui's vertex layout and its texture unit 0). context is what was
// installed with it. One hook at a time: the latest installed wins, and removing one that was replaced since
// leaves its successor in place.
using MaterialHook = void (*)(void* context, const MaterialDraw& draw);
void SetMaterialHook(MaterialHook hook, void* context);
void RemoveMaterialHook(void* context);
bool HasMaterialHook();

// The ImGui callback the drawer adds; its user data is a MaterialDraw that lives until the frame is drawn.
void RunMaterialHook(const ImDrawList* list, const ImDrawCmd* command);

}  // namespace engine::ui
