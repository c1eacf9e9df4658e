// The UI components as scene data, and the canvas's place in the UI system.
#include <algorithm>

#include "platform/component_registry.h"
#include "platform/ui.h"

namespace engine {

// Keeps a Canvas in the current UiSystem's list while it is enabled, and maps the UI components'
// fields to their names in scene data. OnEnable remembers the system, joins its list and has the
// canvas laid out at once; OnDisable leaves that list, and the destructor goes through it too. The
// Describe methods pair names with members, and Codec<Picture> checks a picture's name as it is
// read.
void Canvas::OnEnable() {
  system_ = &UiSystem::current();
  system_->canvases_.push_back(this);
  system_->Layout(*this);
}

void Canvas::OnDisable() {
  // Null means not registered, so the destructor can call this after an ordinary disable.
  if (!system_) return;
  auto& list = system_->canvases_;
  // The other canvases keep their order, which decides who is drawn first when sortingOrder is
  // equal.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  system_ = nullptr;
}

// An Engine that goes away frees its objects without lifecycle calls; the registration goes with them.
Canvas::~Canvas() { OnDisable(); }

void RectTransform::Awake() {
  // If layout has already placed the object, its record stands. Replacing it here would hide a
  // move made since then from LayoutChildren.
  if (hasWritten_) return;
  // The position at this moment becomes the baseline: the first layout adds only later movement to
  // anchoredPosition, not the position itself.
  written_ = Vec2(transform().localPosition());
  hasWritten_ = true;
}

void Codec<Picture>::Read(const Json& j, Picture& v, ReadContext&) {
  if (!j.is_string()) throw DataError("expected the name of a picture");
  std::string name = j.get<std::string>();
  // An empty name passes and means no picture; the drawer then fills a plain rectangle.
  if (!name.empty() && !ui::HasPicture(name)) throw DataError("no picture named '" + name + "'");
  v.name = std::move(name);
}

void Canvas::Describe(FieldTable<Canvas>& fields) {
  fields.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortingOrder", &Canvas::sortingOrder);
}

void RectTransform::Describe(FieldTable<RectTransform>& fields) {
  fields.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

// The Graphic fields are the base's; the table wants them as members of the registered type.
template <class T, class M>
static M T::*Own(M engine::Graphic::*member) {
  // A pointer to an inherited member has the base's type even when written &Image::color. M is
  // deduced from it, while the caller names T.
  return static_cast<M T::*>(member);
}

void Image::Describe(FieldTable<Image>& fields) {
  fields.field("color", Own<Image>(&Image::color))
      .field("raycastTarget", Own<Image>(&Image::raycastTarget))
      .field("sprite", &Image::sprite)
      .field("imageType", &Image::type)  // "type" names the component in scene data
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount)
      .field("preserveAspect", &Image::preserveAspect)
      .field("material", &Image::material);
}

void Text::Describe(FieldTable<Text>& fields) {
  fields.field("color", Own<Text>(&Text::color))
      .field("raycastTarget", Own<Text>(&Text::raycastTarget))
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("richText", &Text::richText)
      .field("wrap", &Text::wrap);
}

void Button::Describe(FieldTable<Button>& fields) {
  fields.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onDown", &Button::onDown)
      .field("onUp", &Button::onUp);
}

void Joystick::Describe(FieldTable<Joystick>& fields) {
  fields.field("handleRange", &Joystick::handleRange)
      .field("deadZone", &Joystick::deadZone)
      .field("axisOptions", &Joystick::axisOptions)
      .field("handle", &Joystick::handle)
      .field("driveInputAxes", &Joystick::driveInputAxes);
}

}  // namespace engine
