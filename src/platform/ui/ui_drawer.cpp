// Drawing the UI model with ImGui. Every object is drawn in its own rectangle's space (y down, canvas
// units) and its vertices are then carried to the screen through its Transform, so rotation, scale and
// tweened positions come out right; fills clip the finished triangles. Hits are handed to ImGui's own
// buttons, topmost first, and what they report waits for the next frame's start.
#include <algorithm>
#include <cfloat>
#include <set>
#include <string>

#include "platform/device.h"
#include "platform/ui/draw_state.h"
#include "platform/ui/pictures.h"

namespace engine {
namespace {

// Draws the canvases into one bare ImGui window and gathers the pointer events that come of it.
// UiSystem::Draw lays out, sorts the outermost canvases and has UiPainter walk each object tree,
// adding vertices in local space and moving them to the screen with ToScreen. The walk also fills
// DrawState with hits and material draws. Draw uses these once the walk is over: it connects the
// material callbacks, restores the clip rectangle and turns hits into invisible buttons, whose
// reports it queues in events_.
constexpr float kFar = 1.0e5f;  // the clip rectangle while drawing in local space: nothing is culled

ImU32 ToColor(const Vec4& c) {
  // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5, then 128.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// A point is scaled first, then rotated, then moved. The painter multiplies the parent's matrix in
// from the left.
Mat4 LocalMatrix(const Transform& t) {
  return glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(Mat4(1.0f), t.localScale());
}

// Carries vertices [from, end) drawn in the rectangle's space (origin at its top-left, y down) to the screen.
struct ToScreen {
  Mat4 world;
  Vec2 rectMin, rectMax;
  float screenHeight;
  ImVec2 operator()(const ImVec2& p) const {
    // Two flips of y: from down in the rectangle to up in the world, and back to down on the
    // screen. With an identity world, rectMax.y 50 and a screen height of 720, p.y 10 becomes
    // world 40 and screen 680.
    Vec4 w = world * Vec4(rectMin.x + p.x, rectMax.y - p.y, 0.0f, 1.0f);
    return ImVec2(w.x, screenHeight - w.y);
  }
  // Each vertex may be carried only once, so callers note the buffer's size before they draw and
  // pass it as from.
  void Apply(ImDrawList& list, int from) const {
    for (int i = from; i < list.VtxBuffer.Size; ++i) list.VtxBuffer[i].pos = (*this)(list.VtxBuffer[i].pos);
  }
};

// Keeps only the filled part of the triangles added since (vertex, index).
void ClipFill(ImDrawList& list, int vertexStart, int indexStart, int commandCount, const ui::FillRegion& region,
              std::vector<ui::ClipVertex>& triangles, std::vector<ui::ClipVertex>& filled, ui::FillScratch& scratch) {
  if (list.CmdBuffer.Size != commandCount) return;  // the picture spilled into a new command: leave it whole
  ImDrawCmd& command = list.CmdBuffer.back();
  triangles.clear();
  filled.clear();
  for (int i = indexStart; i < list.IdxBuffer.Size; ++i) {
    // Indices count from the command's VtxOffset, so it is added back. Shared vertices are copied
    // out, three entries to a triangle.
    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(command.VtxOffset) + list.IdxBuffer[i]];
    triangles.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
  }
  ui::ClipToFill(triangles, region, filled, scratch);
  // Take the picture's triangles back out, then write the clipped ones.
  int removedIndices = list.IdxBuffer.Size - indexStart;
  int removedVertices = list.VtxBuffer.Size - vertexStart;
  list.IdxBuffer.resize(indexStart);
  list.VtxBuffer.resize(vertexStart);
  // Resizing the buffers does not touch ImGui's own counters. The element count, running index and
  // write pointers are wound back by hand, or the next primitive would be written and counted in
  // the wrong place.
  command.ElemCount -= static_cast<unsigned>(removedIndices);
  list._VtxCurrentIdx -= static_cast<unsigned>(removedVertices);
  list._VtxWritePtr = list.VtxBuffer.Data + list.VtxBuffer.Size;
  list._IdxWritePtr = list.IdxBuffer.Data + list.IdxBuffer.Size;
  int n = static_cast<int>(filled.size());
  // Nothing is left of the fill, and the picture has already been taken out, so nothing is drawn.
  if (n == 0) return;
  // This may move the buffers, and may begin a new vertex offset with the running index back at
  // zero. The base index and write pointers are therefore read after it, and command is not used
  // again.
  list.PrimReserve(n, n);
  ImDrawIdx base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (int k = 0; k < n; ++k) {
    const ui::ClipVertex& v = filled[static_cast<size_t>(k)];
    list._VtxWritePtr[k] = ImDrawVert{ImVec2(v.x, v.y), ImVec2(v.u, v.v), v.color};
    // The clipped triangles share no vertices, so the indices simply count up from base.
    list._IdxWritePtr[k] = static_cast<ImDrawIdx>(base + k);
  }
  list._VtxWritePtr += n;
  list._IdxWritePtr += n;
  list._VtxCurrentIdx += static_cast<unsigned>(n);
}

// What Measure needs, passed through LayoutText's untyped context; it has to live only for that
// call.
struct FontMeasure {
  ImFont* font;
  float size;
};

float Measure(const char* begin, const char* end, void* context) {
  auto* m = static_cast<FontMeasure*>(context);
  // No width limit and a wrap width of 0, so the piece is measured as one line.
  return m->font->CalcTextSizeA(m->size, FLT_MAX, 0.0f, begin, end).x;
}

// Scene data is checked on load; a name set by code is only found out here, and said once per run.
void NoteMissingPicture(std::set<std::string>& noted, const std::string& name) {
  // insert tells whether the name is new, which keeps a picture drawn every frame from filling the
  // log.
  if (noted.insert(name).second) Log("ui: no picture named '" + name + "'; drawn as a plain rectangle");
}

// A factor for the image's colour; without a button it is white and changes nothing.
Vec4 ButtonTint(const Button* button) {
  if (!button) return Vec4(1.0f);
  // Asked before isPressed, so a button that stops being pressable while held shows the faded
  // look: an image alpha of 0.8 becomes 0.4.
  if (!button->CanBePressed()) return Vec4(0.78f, 0.78f, 0.78f, 0.5f);
  if (button->isPressed()) return Vec4(0.78f, 0.78f, 0.78f, 1.0f);
  return Vec4(1.0f);
}

}  // namespace

// Everything one object draws, then its children.
class UiPainter {
 public:
  UiPainter(UiSystem::DrawState& state, ImDrawList& list) : s_(state), list_(list) {}

  // The parent's rectangle is in the parent's own space, relative to its origin. An inactive
  // object returns at once, which hides its whole subtree as well.
  void Object(GameObject& object, const Vec2& parentMin, const Vec2& parentMax, const Mat4& parentWorld) {
    if (!object.activeSelf()) return;
    Transform& t = object.transform();
    Vec2 min, max;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
      min = rt->rectMin();
      max = rt->rectMax();
    } else {
      // Without a RectTransform the object takes its parent's rectangle, shifted to count from its
      // own origin: -100..100 with a local x of 30 becomes -130..70. LayoutChildren uses the same
      // rule, and the two must agree.
      min = parentMin - Vec2(t.localPosition());
      max = parentMax - Vec2(t.localPosition());
    }
    ToScreen screen{parentWorld * LocalMatrix(t), min, max, s_.screenHeight};
    Vec2 size = max - min;
    const Button* button = object.GetComponent<Button>();
    // A button or stick catches the pointer even if the object has no graphic of its own.
    bool catchesPointer = (button && button->enabled()) || object.GetComponent<Joystick>();
    // Components draw in list order, so a later one covers an earlier one.
    for (const auto& component : object.components()) {
      if (!component->enabled()) continue;
      if (auto* image = dynamic_cast<Image*>(component.get())) {
        DrawImage(*image, size, screen, ButtonTint(button));
        catchesPointer = catchesPointer || image->raycastTarget;
      } else if (auto* text = dynamic_cast<Text*>(component.get())) {
        DrawText(*text, size, screen);
        catchesPointer = catchesPointer || text->raycastTarget;
      } else if (auto* stick = dynamic_cast<Joystick*>(component.get())) {
        DrawStick(*stick, object.GetComponent<Image>() != nullptr, size, screen);
      }
    }
    // Added before the children, matching the drawing order: Draw walks the hits backwards and so
    // reaches a child before its parent.
    if (catchesPointer) AddHit(object, size, screen);
    for (Transform* child : t.children()) Object(child->gameObject(), min, max, screen.world);
  }

 private:
  void DrawImage(const Image& image, const Vec2& size, const ToScreen& screen, const Vec4& tint) {
    bool shaded = !image.material.shader.empty() && ui::HasMaterialHook();
    if (shaded) BeginMaterial(image.material, size, screen);
    // Taken after BeginMaterial, whose callback adds commands. ClipFill compares the command count
    // and would otherwise leave each shaded picture whole.
    int vertexStart = list_.VtxBuffer.Size, indexStart = list_.IdxBuffer.Size, commands = list_.CmdBuffer.Size;
    ImVec2 from(0.0f, 0.0f), to(size.x, size.y);
    if (image.preserveAspect) {  // the pictures are square
      // The largest square that fits, centred: 200 by 100 gives side 100, from (50, 0) to (150,
      // 100).
      float side = std::min(size.x, size.y);
      from = ImVec2(0.5f * (size.x - side), 0.5f * (size.y - side));
      to = ImVec2(from.x + side, from.y + side);
    }
    ImU32 color = ToColor(image.color * tint);
    // DrawPicture is not asked about an empty name. When it returns false, the rectangle takes the
    // picture's place.
    if (image.sprite.name.empty() || !ui::DrawPicture(list_, image.sprite.name, from, to, color)) {
      if (!image.sprite.name.empty()) NoteMissingPicture(s_.missingPictures, image.sprite.name);
      list_.AddRectFilled(from, to, color);
    }
    if (image.type == Image::Type::Filled && image.fillAmount < 1.0f) {
      ui::FillRegion region{image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount, size.x, size.y};
      ClipFill(list_, vertexStart, indexStart, commands, region, s_.triangles, s_.filled, s_.fillScratch);
    }
    // Has to follow ClipFill, whose region is measured in the rectangle's own units and not in
    // screen positions.
    screen.Apply(list_, vertexStart);
    // Without the reset, whatever is drawn next would still use the material's program.
    if (shaded) list_.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  }

  // The renderer's program for the material takes over from here to the reset after the picture.
  void BeginMaterial(const Material& material, const Vec2& size, const ToScreen& screen) {
    list_.AddCallback(&ui::RunMaterialHook, nullptr);  // the command before the fresh one it leaves open
    // With five commands after the call, the callback is number 3 and the open one number 4. The
    // index is kept instead of a pointer because CmdBuffer may move as it grows.
    s_.materialCommands.push_back(list_.CmdBuffer.Size - 2);
    ImVec2 origin = screen(ImVec2(0.0f, 0.0f)), right = screen(ImVec2(size.x, 0.0f)), down = screen(ImVec2(0.0f, size.y));
    // Entry i here belongs to entry i of materialCommands. The axes are differences between
    // transformed corners, so rotation and scale are in them. The material is held by pointer and
    // must live until ImGui's draw data is drawn.
    s_.materialDraws.push_back({&material, origin, ImVec2(right.x - origin.x, right.y - origin.y),
                                ImVec2(down.x - origin.x, down.y - origin.y)});
  }

  void DrawText(Text& text, const Vec2& size, const ToScreen& screen) {
    const auto& runs = text.runs();
    if (runs.empty()) return;
    int vertexStart = list_.VtxBuffer.Size;
    // A font size of zero or less would give no usable line height, so 1 is the least.
    FontMeasure measure{ImGui::GetFont(), std::max(1.0f, text.fontSize)};
    ui::LayoutText(runs, size.x, text.wrap, &Measure, &measure, s_.layout);
    float lineHeight = measure.size;
    float total = lineHeight * static_cast<float>(s_.layout.lineCount());
    // Alignments run row by row in threes: value 5 gives column 2, the right edge, and row 1, the
    // middle.
    int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    // Text taller than its rectangle is not cut: 80 of text in a height of 60 starts at -10 when
    // centred and sticks out equally at both ends.
    float top = row == 0 ? 0.0f : row == 1 ? 0.5f * (size.y - total) : size.y - total;
    for (const ui::PlacedPiece& piece : s_.layout.pieces) {
      const ui::TextRun& run = runs[static_cast<size_t>(piece.run)];
      float lineWidth = s_.layout.lineWidths[static_cast<size_t>(piece.line)];
      // Uses the width of the whole line, so pieces of different colours on it shift together.
      float left = column == 0 ? 0.0f : column == 1 ? 0.5f * (size.x - lineWidth) : size.x - lineWidth;
      Vec4 color = run.color;
      color.a *= text.color.a;
      list_.AddText(measure.font, measure.size, ImVec2(left + piece.x, top + lineHeight * static_cast<float>(piece.line)),
                    ToColor(color), run.text.data() + piece.begin, run.text.data() + piece.end);
    }
    screen.Apply(list_, vertexStart);
  }

  void DrawStick(const Joystick& stick, bool hasImage, const Vec2& size, const ToScreen& screen) {
    int vertexStart = list_.VtxBuffer.Size;
    // An Image on the same object serves as the base, and a handle object as the knob; the
    // built-in pictures are drawn only in their absence.
    if (!hasImage) ui::DrawPicture(list_, "joystick_base", ImVec2(0, 0), ImVec2(size.x, size.y), IM_COL32_WHITE);
    if (!stick.handle) {
      float knob = 0.45f * std::min(size.x, size.y);
      Vec2 offset = stick.Direction() * 0.5f * size * stick.handleRange;
      // y is subtracted because the stick's up is positive while the rectangle's y goes down.
      // Direction (1, 0) in a 200 by 200 rectangle with handleRange 1 puts the knob's centre at
      // (200, 100), on the right edge.
      ImVec2 c(0.5f * size.x + offset.x, 0.5f * size.y - offset.y);
      ui::DrawPicture(list_, "joystick_handle", ImVec2(c.x - 0.5f * knob, c.y - 0.5f * knob),
                      ImVec2(c.x + 0.5f * knob, c.y + 0.5f * knob), IM_COL32_WHITE);
    }
    screen.Apply(list_, vertexStart);
  }

  void AddHit(GameObject& object, const Vec2& size, const ToScreen& screen) {
    ImVec2 corners[4] = {screen(ImVec2(0, 0)), screen(ImVec2(size.x, 0)), screen(ImVec2(0, size.y)),
                         screen(ImVec2(size.x, size.y))};
    ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    // Any corner can be the outermost after a rotation or a negative scale, so all four are
    // compared. The result is an upright box, which for a turned rectangle reaches beyond what is
    // drawn.
    for (const ImVec2& c : corners) {
      lo = ImVec2(std::min(lo.x, c.x), std::min(lo.y, c.y));
      hi = ImVec2(std::max(hi.x, c.x), std::max(hi.y, c.y));
    }
    ImVec2 center = screen(ImVec2(0.5f * size.x, 0.5f * size.y));
    ImVec2 right = screen(ImVec2(size.x, 0.5f * size.y)), up = screen(ImVec2(0.5f * size.x, 0.0f));
    // Distances from the centre to the middle of two edges, so a turned stick keeps its true half
    // width and half height, unlike the box.
    ImVec2 radius(std::hypot(right.x - center.x, right.y - center.y), std::hypot(up.x - center.x, up.y - center.y));
    s_.hits.push_back({&object, lo, hi, center, radius});
  }

  UiSystem::DrawState& s_;
  ImDrawList& list_;
};

namespace {

// The handler a hit reaches: the nearest Button or Joystick at or above the object.
void HandlerOf(GameObject& object, Button*& button, Joystick*& stick) {
  button = nullptr;
  stick = nullptr;
  // Starts at the object itself, so a label inside a button passes its press up to that button.
  // Both results are null when the root is passed without a find.
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    button = t->gameObject().GetComponent<Button>();
    stick = t->gameObject().GetComponent<Joystick>();
    if (button || stick) return;
  }
}

void DrawToasts(ImDrawList& list, float width, float height) {
  if (!Engine::exists()) return;
  Engine& engine = Engine::current();
  const auto& toasts = engine.device().toasts();
  double now = engine.clock().realtimeSinceStartup();
  // 22 at a height of 720 and 33 at 1080, but not below 14.
  float size = std::max(14.0f, 22.0f * height / 720.0f);
  float y = 0.86f * height;
  int shown = 0;
  // Newest first and lowest on the screen, with older ones stacked above it. Only those still
  // showing count towards the three.
  for (auto it = toasts.rbegin(); it != toasts.rend() && shown < 3; ++it) {
    double age = now - it->shownAt;
    if (age < 0.0 || age >= Toast::kShortSeconds) continue;
    // Fades over the last 0.3 seconds: with 0.15 left, the toast is at half strength.
    float fade = static_cast<float>(std::clamp((Toast::kShortSeconds - age) / 0.3, 0.0, 1.0));
    ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.6f * width, it->text.c_str());
    float pad = 0.6f * size;
    ImVec2 lo(0.5f * (width - extent.x) - pad, y - extent.y - pad), hi(0.5f * (width + extent.x) + pad, y + pad);
    list.AddRectFilled(lo, hi, IM_COL32(30, 30, 30, static_cast<int>(220 * fade)), 0.5f * size);
    list.AddText(ImGui::GetFont(), size, ImVec2(lo.x + pad, lo.y + pad), IM_COL32(255, 255, 255, static_cast<int>(255 * fade)),
                 it->text.c_str(), nullptr, 0.6f * width);
    y = lo.y - 0.4f * size;
    ++shown;
  }
}

}  // namespace

void UiSystem::Draw(const overlay::OverlayFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  SetScreenSize(frame.width, frame.height);
  // The size may just have changed, and the painter reads the rectangles this computes.
  LayoutAll();
  DrawState& s = *draw_;
  s.screenHeight = static_cast<float>(height_);
  s.order.clear();
  for (Canvas* c : canvases_) {
    bool nested = false;
    // A canvas inside another is reached by the painter's walk from the outer one; listing it here
    // too would draw it twice.
    for (const Transform* t = c->transform().parent(); t && !nested; t = t->parent()) nested = t->gameObject().GetComponent<Canvas>();
    if (!nested && c->isActiveAndEnabled()) s.order.push_back(c);
  }
  // Insertion sort: stable, and unlike std::stable_sort it takes no buffer every frame.
  for (size_t i = 1; i < s.order.size(); ++i)
    for (size_t k = i; k > 0 && s.order[k - 1]->sortingOrder > s.order[k]->sortingOrder; --k) std::swap(s.order[k - 1], s.order[k]);

  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##game_ui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  // One step back, since the command open now may be the one that takes the wide clip rectangle.
  int firstCommand = std::max(0, list.CmdBuffer.Size - 1);
  list.PushClipRect(ImVec2(-kFar, -kFar), ImVec2(kFar, kFar));
  s.hits.clear();
  // Last frame's draws are dropped only now, because ImGui runs the callbacks that point at them
  // after Draw has returned.
  s.materialDraws.clear();
  s.materialCommands.clear();
  UiPainter painter(s, list);
  for (Canvas* canvas : s.order) {
    Transform& root = canvas->transform();
    // The painter applies the canvas's own local matrix, so only what lies above it is passed in.
    Mat4 parentWorld = root.parent() ? root.parent()->localToWorldMatrix() : Mat4(1.0f);
    painter.Object(canvas->gameObject(), -0.5f * canvas->size(), 0.5f * canvas->size(), parentWorld);
  }
  list.PopClipRect();
  // The addresses are taken once the list is complete; while it was growing, its elements could
  // still move.
  for (size_t i = 0; i < s.materialDraws.size(); ++i)
    list.CmdBuffer[s.materialCommands[i]].UserCallbackData = &s.materialDraws[i];
  // Vertices are on the screen now: clip them to it like everything else.
  ImVec4 windowClip = list._CmdHeader.ClipRect;
  // The wide rectangle serves as a marker: commands that carry it get the window's rectangle, and
  // others keep their own.
  for (int i = firstCommand; i < list.CmdBuffer.Size; ++i)
    if (list.CmdBuffer[i].ClipRect.x == -kFar) list.CmdBuffer[i].ClipRect = windowClip;
  // Already in screen coordinates, and above the whole UI. Toasts add no hits, so they do not
  // block the pointer.
  DrawToasts(list, w, h);

  // Topmost first: the first ImGui item under the pointer takes it, so a panel over a button shields it.
  for (size_t i = s.hits.size(); i-- > 0;) {
    const DrawState::Hit& hit = s.hits[i];
    // The buttons share one label, so the object's address tells them apart and keeps a press on
    // the same object when the order of hits changes.
    ImGui::PushID(hit.object);
    ImGui::SetCursorScreenPos(hit.min);
    // ImGui does not accept an invisible button of zero size, hence at least one pixel each way.
    bool clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(1.0f, hit.max.x - hit.min.x), std::max(1.0f, hit.max.y - hit.min.y)));
    // These ask about the last item submitted, so they must be read before the next button is
    // added.
    bool activated = ImGui::IsItemActivated(), active = ImGui::IsItemActive(), released = ImGui::IsItemDeactivated();
    ImGui::PopID();
    Button* button;
    Joystick* stick;
    HandlerOf(*hit.object, button, stick);
    if (button) {
      // When release and click fall in one frame, the button gets Up before Click.
      if (activated) events_.push_back({PointerEvent::Kind::Down, button, nullptr});
      if (released) events_.push_back({PointerEvent::Kind::Up, button, nullptr});
      if (clicked) events_.push_back({PointerEvent::Kind::Click, button, nullptr});
    } else if (stick) {
      if (active) {
        ImVec2 m = ImGui::GetIO().MousePos;
        // Measured in radii with up positive: a centre at x 300, a radius of 100 and the pointer
        // at 350 give 0.5. A pointer outside the stick gives more than 1, which is passed on as it
        // is.
        Vec2 offset((m.x - hit.center.x) / std::max(1.0f, hit.radius.x), (hit.center.y - m.y) / std::max(1.0f, hit.radius.y));
        events_.push_back({PointerEvent::Kind::Stick, nullptr, stick, offset});
      }
      if (released) events_.push_back({PointerEvent::Kind::StickRelease, nullptr, stick});
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace engine
