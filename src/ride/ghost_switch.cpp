/*
 * Builds a round button with two lines of text on the pause panel and keeps its colour and wording
 * in step with the stored setting. A click goes through OnClick to GhostRide, which stores the
 * choice, and ShowState then reads it back. The switch holds no on/off flag of its own.
 */
#include "ride/ghost_switch.h"

#include "platform/engine.h"
#include "ride/ghost_ride.h"

namespace {

// Where the switch sits on the pause panel (canvas units from its centre): third in the row after the sound
// and music toggles (the scene leaves its place free), the same size as they are.
constexpr engine::Vec2 kPlace{145.0f, 40.0f};
constexpr engine::Vec2 kSize{110.0f, 110.0f};
constexpr engine::Vec4 kOnColor{0.25f, 0.6f, 0.9f, 1.0f};
constexpr engine::Vec4 kOffColor{0.4f, 0.42f, 0.5f, 1.0f};

engine::GameObject& Child(engine::GameObject& parent, const char* name) {
  engine::GameObject& object = parent.world().CreateObject(name, parent.scene());
  object.transform().SetParent(&parent.transform(), false);
  object.setLayer(parent.layer());
  return object;
}

engine::RectTransform& Place(engine::GameObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                             engine::Vec2 position, engine::Vec2 size) {
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

engine::Text& Label(engine::GameObject& parent, const char* name, const char* text, float fontSize, float y) {
  engine::GameObject& object = Child(parent, name);
  // Anchored from 0 to 1 across with no added width, the text spans its parent; a font size of 20
  // gives a height of 28.
  Place(object, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, y}, {0.0f, fontSize * 1.4f});
  auto& label = object.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = engine::Vec4(1.0f);
  label.alignment = engine::TextAnchor::MiddleCenter;
  label.wrap = false;
  // Lets a click on the text reach the button beneath it.
  label.raycastTarget = false;
  return label;
}

}  // namespace

GhostSwitch& GhostSwitch::AddTo(engine::GameObject& pausePanel, GhostRide& ghost) {
  engine::GameObject& object = Child(pausePanel, "BtnGhost");
  Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, kPlace, kSize);
  auto& face = object.AddComponent<engine::Image>();
  face.sprite = "circle";
  auto& button = object.AddComponent<engine::Button>();
  auto& self = object.AddComponent<GhostSwitch>();
  self.ghost_ = &ghost;
  self.face_ = &face;
  Label(object, "Label", "GHOST", 22.0f, 12.0f);
  self.state_ = &Label(object, "State", "ON", 20.0f, -16.0f);
  button.AddListener([&self] { self.OnClick(); });
  // Runs once face_ and state_ are set, replacing the initial "ON" with the stored choice.
  self.ShowState();
  return self;
}

bool GhostSwitch::on() const { return GhostRide::ShownSetting(); }

void GhostSwitch::OnClick() {
  const bool shown = !on();
  // SetShown changes the ghost at once and stores the choice; without a ghost component only the
  // setting is written. Either way it is stored before ShowState reads it.
  if (ghost_) {
    ghost_->SetShown(shown);
  } else {
    GhostRide::SetShownSetting(shown);
  }
  ShowState();
}

void GhostSwitch::ShowState() {
  const bool shown = on();
  if (face_) face_->color = shown ? kOnColor : kOffColor;
  if (state_) state_->text = shown ? "ON" : "OFF";
}
