// The UI of one Engine: canvas layout for the screen size, pointer events handed to buttons and sticks at
// the start of the frame, and the path-based pointer actions that scripts and tests use.
#include <cmath>

#include "platform/ui/draw_state.h"

namespace engine {
namespace {

// Lays out canvases for the screen size, hands queued pointer events to buttons and sticks, and
// offers the same actions by object path. In the Input phase RunPhase delivers what Draw has
// queued and then lays out; the Ui phase lays out again. Layout scales and centres an outermost
// canvas, and LayoutChildren works down from it, deriving each rectangle from its parent's. The
// path functions act on the component at once, without the queue.
bool HasCanvasAbove(const Canvas& canvas) {
  for (const Transform* t = canvas.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

}  // namespace

UiSystem::UiSystem() : draw_(std::make_unique<DrawState>()) {
  // The callback captures this, so the destructor has to unregister it. draw_ is built first
  // because Draw uses it.
  overlayId_ = overlay::Register([this](const overlay::OverlayFrame& frame) { Draw(frame); });
}

UiSystem::~UiSystem() { overlay::Unregister(overlayId_); }

UiSystem& UiSystem::current() {
  Engine& engine = Engine::current();
  return engine.Require<UiSystem>();
}

void UiSystem::SetScreenSize(int width, int height) {
  // A size of zero or less leaves the previous one in place, since Layout takes logarithms of it.
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
}

void UiSystem::LayoutAll() {
  for (size_t i = 0; i < canvases_.size(); ++i) Layout(*canvases_[i]);
}

void UiSystem::Layout(Canvas& canvas) {
  if (HasCanvasAbove(canvas)) return;  // a canvas inside a canvas is laid out as part of it
  Vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
  // At least 1 each way, which keeps the divisions below away from zero.
  Vec2 reference = glm::max(canvas.referenceResolution, Vec2(1.0f));
  float match = std::clamp(canvas.matchWidthOrHeight, 0.0f, 1.0f);
  // Blending in log space keeps a window twice as wide and half as high at the same scale when match is 0.5.
  float logScale = (1.0f - match) * std::log2(screen.x / reference.x) + match * std::log2(screen.y / reference.y);
  // For a reference of 1280 by 720, a screen of 2560 by 1440 gives logarithm 1 on both axes, scale
  // 2 and a canvas of 1280 by 720 units.
  canvas.scale_ = std::exp2(logScale);
  canvas.size_ = screen / canvas.scale_;
  Transform& t = canvas.transform();
  // The canvas's origin is the middle of the screen in pixels, which is why its rectangle runs
  // from minus half to plus half its size.
  t.setPosition(Vec3(0.5f * screen, t.position().z));
  t.setLocalScale(Vec3(canvas.scale_, canvas.scale_, 1.0f));
  LayoutChildren(t, -0.5f * canvas.size_, 0.5f * canvas.size_);
}

void UiSystem::LayoutChildren(Transform& parent, const Vec2& parentMin, const Vec2& parentMax) {
  for (Transform* child : parent.children()) {
    Vec3 local = child->localPosition();
    Vec2 min, max;
    if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) {
      // Someone moved the object by its Transform (a tween, a reparenting): that move is kept.
      if (rt->hasWritten_ && (local.x != rt->written_.x || local.y != rt->written_.y))
        rt->anchoredPosition += Vec2(local) - rt->written_;
      // An example on one axis: a parent of -100..100, anchors 0 and 1, sizeDelta -20, pivot 0.5
      // and no offset give anchors at -100 and 100, size 180, a pivot at 0 and a rectangle of
      // -90..90.
      Vec2 span = parentMax - parentMin;
      Vec2 anchorLow = parentMin + rt->anchorMin * span;
      Vec2 anchorHigh = parentMin + rt->anchorMax * span;
      Vec2 size = anchorHigh - anchorLow + rt->sizeDelta;
      Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * rt->pivot + rt->anchoredPosition;
      child->setLocalPosition(Vec3(pivotAt, local.z));
      // Must be the value just set; otherwise the next pass would take the layout's own placement
      // for a move and add it to anchoredPosition.
      rt->written_ = pivotAt;
      rt->hasWritten_ = true;
      // Relative to the pivot, which is the object's origin: pivot 0 gives 0..size, pivot 1 gives
      // -size..0.
      rt->rectMin_ = -rt->pivot * size;
      rt->rectMax_ = (Vec2(1.0f) - rt->pivot) * size;
      min = rt->rectMin_;
      max = rt->rectMax_;
    } else {
      // The parent's rectangle seen from this object's origin, so children further down still
      // anchor to it.
      min = parentMin - Vec2(local);
      max = parentMax - Vec2(local);
    }
    LayoutChildren(*child, min, max);
  }
}

void UiSystem::RunPhase(FramePhase phase, Engine&) {
  // Events go first, so that changes made by their handlers are already in the layout that
  // follows.
  if (phase == FramePhase::Input) DispatchPointerEvents();
  if (phase == FramePhase::Input || phase == FramePhase::Ui) LayoutAll();
}

void UiSystem::DispatchPointerEvents() {
  // By index: a handler may be slow to return but never adds events; drawing does that.
  for (size_t i = 0; i < events_.size(); ++i) {
    const PointerEvent& e = events_[i];
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        // Asked anew for each event, and a null drops it.
        if (Button* b = e.button.get()) b->PointerDown();
        break;
      case PointerEvent::Kind::Up:
        if (Button* b = e.button.get()) b->PointerUp();
        break;
      case PointerEvent::Kind::Click:
        if (Button* b = e.button.get()) b->Click();
        break;
      case PointerEvent::Kind::Stick:
        if (Joystick* j = e.joystick.get()) j->SetInput(e.offset);
        break;
      case PointerEvent::Kind::StickRelease:
        if (Joystick* j = e.joystick.get()) j->Release();
        break;
    }
  }
  // Cleared after the loop, because e refers into the list.
  events_.clear();
}

namespace ui {
namespace {

template <class T>
T* Find(std::string_view path, const char* what, std::string* whyNot) {
  GameObject* object = GameObject::Find(path);
  T* found = object ? object->GetComponent<T>() : nullptr;
  // Tells a path that finds nothing from an object without the component. whyNot may be null and
  // is left alone on success.
  if (!found && whyNot) *whyNot = object ? "'" + std::string(path) + "' has no " + what : "no active object at '" + std::string(path) + "'";
  return found;
}

bool Press(std::string_view path, std::string* whyNot, bool (Button::*action)()) {
  Button* button = Find<Button>(path, "Button", whyNot);
  if (!button) return false;
  // Checked ahead of the action, so that a false from the action can be reported as already held.
  if (!button->CanBePressed()) {
    if (whyNot) *whyNot = "the button at '" + std::string(path) + "' is not interactable";
    return false;
  }
  if (!(button->*action)()) {
    if (whyNot) *whyNot = "the button at '" + std::string(path) + "' is held down already";
    return false;
  }
  return true;
}

}  // namespace

bool Click(std::string_view path, std::string* whyNot) { return Press(path, whyNot, &Button::Click); }
bool PointerDown(std::string_view path, std::string* whyNot) { return Press(path, whyNot, &Button::PointerDown); }

// Does not go through Press: a button that stopped being interactable while held must still be let
// go.
bool PointerUp(std::string_view path, std::string* whyNot) {
  Button* button = Find<Button>(path, "Button", whyNot);
  if (!button) return false;
  if (!button->PointerUp()) {
    if (whyNot) *whyNot = "the button at '" + std::string(path) + "' was not held down";
    return false;
  }
  return true;
}

// offset has the units Draw queues: 1 is the edge of the stick's rectangle, and y is positive
// upwards.
bool DragJoystick(std::string_view path, const Vec2& offset, std::string* whyNot) {
  Joystick* stick = Find<Joystick>(path, "Joystick", whyNot);
  if (stick) stick->SetInput(offset);
  return stick != nullptr;
}

bool ReleaseJoystick(std::string_view path, std::string* whyNot) {
  Joystick* stick = Find<Joystick>(path, "Joystick", whyNot);
  if (stick) stick->Release();
  return stick != nullptr;
}

}  // namespace ui
}  // namespace engine
