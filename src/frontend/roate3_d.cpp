/*
 * Follows a drag from the press on this object until the pointer is released, turning the model by
 * each frame's pointer movement. The first touch stands in for the mouse whenever there is one.
 */
#include "frontend/roate3_d.h"

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/pointer_press.h"
#include "platform/render.h"

void Roate3D::Describe(engine::FieldTable<Roate3D>& fields) { fields.field("speedRotate", &Roate3D::speedRotate); }

namespace {

engine::Vec2 PointerPosition() {
  const auto& touches = engine::Input::touches();
  return touches.empty() ? engine::Input::mousePosition() : touches.front().position;
}

bool PointerHeld() { return engine::Input::GetMouseButton(0) || engine::Input::touchCount() > 0; }

}  // namespace

void Roate3D::OnEnable() {
  if (engine::Camera* camera = engine::Camera::main()) camera_ = &camera->transform();
}

void Roate3D::Update() {
  if (!pressed_ && engine::PointerPress::current().PressedOn(gameObject())) {
    pressed_ = true;
    previous_ = PointerPosition();
  }
  if (!pressed_) return;
  // The main camera may not have existed at OnEnable, so it is looked up again until found.
  if (!camera_)
    if (engine::Camera* camera = engine::Camera::main()) camera_ = &camera->transform();
  engine::Vec2 now = PointerPosition();
  engine::Vec2 delta = (now - previous_) * speedRotate;
  engine::Transform& t = transform();
  engine::Vec3 up = t.up();
  // Upside down the turn would run the wrong way round: it waits until the model is upright again.
  if (camera_ && glm::dot(up, engine::Vec3(0.0f, 1.0f, 0.0f)) >= 0.0f) {
    engine::Vec3 right = camera_->right();
    // With the camera's right at (1, 0, 0) and speedRotate 0.5, dragging 10 pixels right gives -5
    // degrees.
    float degrees = -(delta.x * right.x + delta.y * right.y);
    t.setRotation(glm::angleAxis(glm::radians(degrees), up) * t.rotation());
  }
  // Updated even when the turn was skipped, so the model does not jump by the saved-up distance
  // later.
  previous_ = now;
  // Tested last, so the movement of the release frame still counts.
  if (!PointerHeld()) pressed_ = false;
}
