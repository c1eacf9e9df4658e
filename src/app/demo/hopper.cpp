/*
 * Moves its object up and back down without end: Start launches one coroutine, which for each half
 * of a hop starts a tween and then waits out the same half interval.
 */
#include "app/demo/hopper.h"

#include "platform/component_registry.h"
#include "platform/tween.h"

void Hopper::Describe(engine::FieldTable<Hopper>& fields) {
  fields.field("height", &Hopper::height).field("interval", &Hopper::interval);
}

void Hopper::Start() { engine::StartCoroutine(*this, Hop()); }

engine::Routine Hopper::Hop() {
  // Read once, before the loop, so hops return to one fixed point and do not drift.
  engine::Vec3 ground = transform().localPosition();
  while (true) {
    engine::Tweens::MoveLocal(gameObject(), ground + engine::Vec3(0, height, 0), interval * 0.5f)
        .setEase(engine::Ease::OutQuad);
    co_await engine::WaitForSeconds{interval * 0.5f};
    engine::Tweens::MoveLocal(gameObject(), ground, interval * 0.5f).setEase(engine::Ease::InQuad);
    co_await engine::WaitForSeconds{interval * 0.5f};
    ++hops;
  }
}
