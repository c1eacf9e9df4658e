// Presses on 3D objects: a ray from the main camera through the pointer, cast when the primary button or a
// new touch goes down this frame. The UI takes the press first: a press on anything of an active canvas
// that catches the pointer (a button, a stick, an image or text marked as a target) reaches no 3D object.
// One per Engine, made on first use; the answer is worked out once per frame. Main thread only.
#pragma once

#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/physics.h"

namespace engine {

class Camera;

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class PointerPress final : public Subsystem {
 public:
  static PointerPress& current();

  // The press that began this frame and the UI did not take: where (pixels from the bottom left) and what
  // it hit. False when there was none, it landed on the UI, or it hit nothing.
  bool PressedThisFrame(RaycastHit& hit);
  // Whether this frame's press hit a collider on object or on one of its children.
  bool PressedOn(const GameObject& object);

  // The ray from camera through a pixel of the screen (origin bottom left).
  static Ray ScreenPointToRay(const Camera& camera, const Vec2& pixel);
  // Whether a pixel lies on something of an active canvas that catches the pointer.
  static bool IsOverUi(const Vec2& pixel);
  // Where a press began this frame: the primary mouse button or a touch that began.
  static bool PressBegan(Vec2& pixel);

 private:
  void Evaluate();
  long evaluatedFrame_ = -1;
  bool pressed_ = false;
  RaycastHit hit_;
};

}  // namespace engine
