// What the UI system keeps between frames for drawing and for the pointer: scratch buffers that stop
// growing after the first frames, and the pointer events waiting for the next frame.
#pragma once

#include <imgui.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/ui/fill_clip.h"
#include "platform/ui/ui_material_hook.h"
#include "platform/ui/text_layout.h"

namespace engine {

struct UiSystem::PointerEvent {
  enum class Kind { Down, Up, Click, Stick, StickRelease };
  Kind kind;
  Ref<Button> button;
  Ref<Joystick> joystick;
  Vec2 offset{0.0f};
};

struct UiSystem::DrawState {
  // A place the pointer can hit, in screen pixels (y down); later entries are drawn on top.
  struct Hit {
    GameObject* object;
    ImVec2 min, max;
    ImVec2 center;   // of the object's rectangle, for a joystick
    ImVec2 radius;
  };
  std::vector<Canvas*> order;
  std::vector<Hit> hits;
  std::vector<ui::ClipVertex> triangles, filled;
  // Pictures drawn through their material, and the index of each one's callback command in the draw list
  // (its user data is pointed at the entry once the list is complete and the vector no longer grows).
  std::vector<ui::MaterialDraw> materialDraws;
  std::vector<int> materialCommands;
  ui::FillScratch fillScratch;
  ui::TextLayout layout;
  float screenHeight = 720.0f;
  std::set<std::string> missingPictures;  // already said in the log
};

}  // namespace engine
