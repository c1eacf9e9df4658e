// The UI toolkit: screen-space canvases as scene components. A panel is a GameObject with a RectTransform
// (anchored to its parent's edges, scaled with the window) and is shown or hidden as a whole with
// SetActive. Images, texts, buttons bound by name to component methods, an on-screen joystick and the
// device's toasts. Dear ImGui draws the model through the overlay registry; headless the same model
// works without drawing, and ui::Click presses a button by its object path exactly as the pointer does.
// Main thread only.
//
//   {"name": "BtnPause", "components": [
//     {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
//      "anchoredPosition": [-20, -20], "sizeDelta": [96, 96]},
//     {"type": "Image", "sprite": "pause"},
//     {"type": "Button", "onClick": [{"target": "Game", "component": "UIGameManager", "method": "OnClickPause"}]}]}
#pragma once

#include "platform/enum_range.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/overlay.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace engine {

// Canvas coordinates are y-up with the canvas's bottom-left corner at the screen's bottom-left; a canvas
// unit is a pixel of the reference resolution. The canvas's Transform is kept at the screen's centre with
// the scale factor as its scale, so world positions of UI objects are screen pixels (y up) and a tween that
// moves a UI object by its Transform moves it on screen.
class UiSystem;

class Canvas : public Component {
 public:
  static void Describe(FieldTable<Canvas>& fields);  // for scene data and cloning
  Vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;  // 0: scale with the width, 1: with the height, between: a blend
  int sortingOrder = 0;             // higher draws on top

  float scaleFactor() const { return scale_; }  // screen pixels per canvas unit, as of the last layout
  Vec2 size() const { return size_; }           // in canvas units

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  UiSystem* system_ = nullptr;  // set while registered
  float scale_ = 1.0f;
  Vec2 size_{1280.0f, 720.0f};
};

// The layout of a UI object inside its parent's rectangle, with the usual anchors: anchorMin/anchorMax
// pick points of the parent (0..1 on each axis); equal anchors pin the object to one point, different
// ones stretch it. anchoredPosition moves the pivot from the anchors' reference point; sizeDelta is the
// size beyond the anchors' span. An object without a RectTransform fills its parent.
class RectTransform : public Component {
 public:
  static void Describe(FieldTable<RectTransform>& fields);  // for scene data and cloning
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle as of the last layout, in this object's own space (the pivot is the origin).
  Vec2 rectMin() const { return rectMin_; }
  Vec2 rectMax() const { return rectMax_; }
  Vec2 size() const { return rectMax_ - rectMin_; }

  // From here on a change of the local position is a move to keep (a clone placed by code before its
  // first layout included).
  void Awake() override;

 private:
  friend class UiSystem;
  Vec2 rectMin_{-50.0f}, rectMax_{50.0f};
  Vec2 written_{0.0f};    // the local position the layout last wrote; a different one means it was moved
  bool hasWritten_ = false;
};

// A generated picture by name ("coin", "star", "lock", "pause", ...); empty draws a plain rectangle.
struct Picture {
  std::string name;
  Picture() = default;
  Picture(const char* n) : name(n) {}      // NOLINT(google-explicit-constructor)
  Picture(std::string n) : name(std::move(n)) {}  // NOLINT(google-explicit-constructor)
  bool operator==(const Picture& other) const { return name == other.name; }
};

// What draws: a colour and whether it catches the pointer (a hit goes to the nearest Button or Joystick at
// or above the object hit, so a label inside a button presses the button).
class Graphic : public Component {
 public:
  Vec4 color{1.0f};
  bool raycastTarget = true;
};

// In scene data the type is "imageType" (0 simple, 1 filled), since "type" names the component.
class Image : public Graphic {
 public:
  static void Describe(FieldTable<Image>& fields);  // for scene data and cloning
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Picture sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1.0f;     // 0..1, drawn when type is Filled
  bool preserveAspect = false;
  // With a shader, the picture is drawn through pass 0 of that effect shader (a light sweep, ...), fed with
  // this material's inputs; without one it is drawn plainly.
  Material material;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

namespace ui {
struct TextRun {
  std::string text;
  Vec4 color{1.0f};
};
}  // namespace ui

// Text with the colour markup "<color=red>...</color>" or "<color=#rrggbb(aa)>...</color>" (nested tags
// allowed). A tag that does not parse is shown as it is written.
class Text : public Graphic {
 public:
  static void Describe(FieldTable<Text>& fields);  // for scene data and cloning
  Text() { color = Vec4(0.196f, 0.196f, 0.196f, 1.0f); }
  std::string text;
  float fontSize = 14.0f;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;  // break lines at spaces to fit the width

  // The text as coloured runs; parsed again only when the text or colour changed.
  const std::vector<ui::TextRun>& runs();

 private:
  std::vector<ui::TextRun> runs_;
  std::string parsedText_;
  Vec4 parsedColor_{-1.0f};
  bool parsedRich_ = true;
  bool parsed_ = false;
};

// One bound handler: a component method, found by the target object, the component's registered type
// name and the method's name, called with at most one argument: a plain value or an object of the scene.
// An empty component name takes the first component of the target that has the method.
struct ButtonCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  Json argument;            // number, bool or text; null for none
  Ref<GameObject> object;   // an object argument instead (a panel to close, ...)
  static void Describe(FieldTable<ButtonCall>& fields);
};

class Button : public Component {
 public:
  static void Describe(FieldTable<Button>& fields);  // for scene data and cloning
  bool interactable = true;
  std::vector<ButtonCall> onClick;  // the pointer went down and came up on the button
  std::vector<ButtonCall> onDown;   // the pointer went down on it (hold controls: throttle, brake)
  std::vector<ButtonCall> onUp;     // the pointer that went down on it came up, wherever it is

  // Handlers added by code run after the bound ones.
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

  // What the pointer does. False (and nothing runs) when the button is hidden, disabled or not interactable.
  bool Click();
  bool PointerDown();
  bool PointerUp();
  bool isPressed() const { return pressed_; }
  bool CanBePressed() const { return interactable && isActiveAndEnabled(); }

  void OnDisable() override;

 private:
  friend class UiSystem;
  void Run(const std::vector<ButtonCall>& calls);
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

// An on-screen stick: dragging inside it gives Horizontal and Vertical in -1..1, the handle follows.
class Joystick : public Component {
 public:
  static void Describe(FieldTable<Joystick>& fields);  // for scene data and cloning
  enum class Axes { Both, Horizontal, Vertical };
  float handleRange = 1.0f;        // how far the handle travels, in radii of the stick
  float deadZone = 0.0f;           // inputs shorter than this read as 0
  Axes axisOptions = Axes::Both;
  Ref<RectTransform> handle;       // moved with the input; the drawer draws a knob when there is none
  bool driveInputAxes = false;     // also feed the input axes "Horizontal" and "Vertical" while held

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool isHeld() const { return held_; }

  // What a drag does: the offset from the centre in radii; longer than 1 is cut to 1.
  void SetInput(const Vec2& offset);
  void Release();

  void OnDisable() override;

 private:
  void Apply();
  Vec2 input_{0.0f};
  bool held_ = false;
};

// The UI of one Engine: the canvases, their layout for the current screen size, the pointer events the
// drawer saw, and the drawer itself (registered in the overlay registry for as long as it lives).
class UiSystem final : public Subsystem {
 public:
  UiSystem();
  ~UiSystem() override;

  // The current Engine's UI; MissingSubsystem when the program installed none.
  static UiSystem& current();

  // The screen in pixels; the drawer keeps it in step with the window. 1280x720 until then.
  void SetScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void LayoutAll();
  void Layout(Canvas& canvas);

  // Input: the pointer events of the last drawing reach their buttons, then layout. Ui: layout after this
  // frame's moves, before the renderer draws the UI.
  void RunPhase(FramePhase phase, Engine& engine) override;

  // Draws every active canvas and the toasts with ImGui (a frame must be open) and notes what the pointer
  // did, for the next Input phase.
  void Draw(const overlay::OverlayFrame& frame);

 private:
  friend class Canvas;
  friend class UiPainter;
  struct PointerEvent;
  struct DrawState;
  void LayoutChildren(Transform& parent, const Vec2& parentMin, const Vec2& parentMax);
  void DispatchPointerEvents();

  std::vector<Canvas*> canvases_;
  std::vector<PointerEvent> events_;
  std::unique_ptr<DrawState> draw_;
  int width_ = 1280, height_ = 720;
  int overlayId_ = 0;
};

namespace ui {

// The pointer's actions on the object at a path ("Canvas/UIMenu/BtnPlay"), through the same code the
// drawn UI uses. False, with the reason in whyNot, when there is no active Button (or Joystick) there or it
// cannot be pressed.
bool Click(std::string_view path, std::string* whyNot = nullptr);
bool PointerDown(std::string_view path, std::string* whyNot = nullptr);
bool PointerUp(std::string_view path, std::string* whyNot = nullptr);
bool DragJoystick(std::string_view path, const Vec2& offset, std::string* whyNot = nullptr);
bool ReleaseJoystick(std::string_view path, std::string* whyNot = nullptr);

// The colour markup. Untagged text takes baseColor; tags nest; an opening tag without its closing tag
// colours to the end; a tag that does not parse, or a stray closing tag, is kept as text.
void ParseRichText(std::string_view text, const Vec4& baseColor, std::vector<TextRun>& out);
// "red", "#ff0000", "#ff000080" (case does not matter); false when it is none of those.
bool ParseColor(std::string_view text, Vec4& color);
// "#RRGGBBAA", the form the markup reads back.
std::string ColorToHex(const Vec4& color);

bool HasPicture(std::string_view name);
const std::vector<std::string>& PictureNames();

}  // namespace ui

// Scene data names a picture; an unknown name refuses the file.
template <>
struct Codec<Picture> {
  static void Read(const Json& j, Picture& v, ReadContext&);
  static Json Write(const Picture& v, WriteContext&) { return v.name; }
};

// A bound handler is checked against the component registry as it is read.
template <>
struct Codec<ButtonCall> {
  static void Read(const Json& j, ButtonCall& v, ReadContext& ctx);
  static Json Write(const ButtonCall& v, WriteContext& ctx) { return FieldsOf<ButtonCall>().Write(v, ctx); }
};

// Members scene data may name.
template <>
struct EnumRange<Image::Type> : EnumSpan<Image::Type::Simple, Image::Type::Filled> {};
template <>
struct EnumRange<Image::FillMethod> : EnumSpan<Image::FillMethod::Horizontal, Image::FillMethod::Radial360> {};
template <>
struct EnumRange<TextAnchor> : EnumSpan<TextAnchor::UpperLeft, TextAnchor::LowerRight> {};

}  // namespace engine
