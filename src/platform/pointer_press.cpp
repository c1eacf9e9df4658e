/*
 * Turns a press that begins this frame into at most one physics hit. Evaluate takes the press
 * position, drops it when IsOverUi finds a UI object that catches it, and otherwise casts a ray
 * through the main camera. PressedThisFrame and PressedOn share that stored result, so the first
 * caller in a frame fixes the answer for the later ones.
 */
#include "platform/pointer_press.h"

#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {
namespace {

bool CatchesPointer(const GameObject& object) {
  if (const Button* button = object.GetComponent<Button>(); button && button->enabled()) return true;
  if (object.GetComponent<Joystick>()) return true;
  for (const auto& component : object.components()) {
    if (!component->enabled()) continue;
    if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && graphic->raycastTarget) return true;
  }
  return false;
}

// The screen rectangle of a UI object: its RectTransform's corners through its Transform (world units of a
// canvas are screen pixels, y up); an object without one covers its parent's rectangle.
bool Hits(const Transform& t, const Vec2& pixel, Vec2 parentMin, Vec2 parentMax) {
  const GameObject& object = t.gameObject();
  // An inactive object ends the search for its whole subtree, so its children catch nothing
  // either.
  if (!object.activeSelf()) return false;
  Vec2 lo = parentMin, hi = parentMax;
  if (const auto* rt = object.GetComponent<RectTransform>()) {
    Vec3 a = t.TransformPoint(Vec3(rt->rectMin(), 0.0f));
    Vec3 b = t.TransformPoint(Vec3(rt->rectMax(), 0.0f));
    // A mirrored scale can swap the two corners, so they are sorted again before the range test.
    lo = Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    hi = Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
  }
  bool inside = pixel.x >= lo.x && pixel.x <= hi.x && pixel.y >= lo.y && pixel.y <= hi.y;
  if (inside && CatchesPointer(object)) return true;
  // Children are tried even when the pixel is outside this rectangle, because a child may extend
  // beyond its parent.
  for (const Transform* child : t.children())
    if (Hits(*child, pixel, lo, hi)) return true;
  return false;
}

}  // namespace

PointerPress& PointerPress::current() { return Engine::current().Require<PointerPress>(); }

Ray PointerPress::ScreenPointToRay(const Camera& camera, const Vec2& pixel) {
  const float w = static_cast<float>(std::max(1, Screen::width()));
  const float h = static_cast<float>(std::max(1, Screen::height()));
  // Maps pixels to -1..1 on both axes: on a screen 800 wide, x = 200 gives 2 * 200 / 800 - 1 =
  // -0.5.
  Vec2 ndc(2.0f * pixel.x / w - 1.0f, 2.0f * pixel.y / h - 1.0f);
  Mat4 inverse = glm::inverse(camera.projectionMatrix() * camera.worldToCameraMatrix());
  Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
  Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
  // The inverse projection leaves a homogeneous point; dividing by w brings it back to world
  // space.
  Vec3 from = Vec3(nearPoint) / nearPoint.w;
  Vec3 to = Vec3(farPoint) / farPoint.w;
  return {from, glm::normalize(to - from)};
}

bool PointerPress::IsOverUi(const Vec2& pixel) {
  for (const Canvas* canvas : Engine::current().world().FindObjectsOfType<Canvas>()) {
    const Transform& root = canvas->transform();
    // A canvas inside another canvas is drawn (and hit) as part of its parent.
    bool nested = false;
    for (const Transform* p = root.parent(); p && !nested; p = p->parent()) nested = p->gameObject().GetComponent<Canvas>();
    if (nested) continue;
    Vec3 a = root.TransformPoint(Vec3(-0.5f * canvas->size(), 0.0f));
    Vec3 b = root.TransformPoint(Vec3(0.5f * canvas->size(), 0.0f));
    for (const Transform* child : root.children())
      if (Hits(*child, pixel, Vec2(a), Vec2(b))) return true;
  }
  return false;
}

// The mouse is asked before the touches, and pixel stays unwritten when the result is false.
bool PointerPress::PressBegan(Vec2& pixel) {
  if (Input::GetMouseButtonDown(0)) {
    pixel = Input::mousePosition();
    return true;
  }
  for (const Touch& touch : Input::touches()) {
    if (touch.phase == TouchPhase::Began) {
      pixel = touch.position;
      return true;
    }
  }
  return false;
}

void PointerPress::Evaluate() {
  long frame = Engine::current().clock().frameCount();
  if (frame == evaluatedFrame_) return;
  // Stamped before the early returns below, so a frame without a press is also worked out just
  // once.
  evaluatedFrame_ = frame;
  pressed_ = false;
  hit_ = RaycastHit{};
  Vec2 pixel;
  if (!PressBegan(pixel) || IsOverUi(pixel)) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  Ray ray = ScreenPointToRay(*camera, pixel);
  // The distance counts from the near plane, where the ray starts.
  pressed_ = Physics::Raycast(ray.origin, ray.direction, hit_, camera->farClipPlane);
}

bool PointerPress::PressedThisFrame(RaycastHit& hit) {
  Evaluate();
  if (pressed_) hit = hit_;
  return pressed_;
}

bool PointerPress::PressedOn(const GameObject& object) {
  RaycastHit hit;
  if (!PressedThisFrame(hit) || !hit.collider) return false;
  return hit.collider->transform().IsChildOf(object.transform());
}

}  // namespace engine
