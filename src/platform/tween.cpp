// Tweens: Tweeny gives the eased progress of each tween (stepped by the fraction of its duration that a
// frame covers); we map that progress onto the target value.
#include <cstdint>  // Tweeny needs it on GCC 12 and does not include it itself

#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tweeny/tweeny.h>

#include "platform/engine.h"

namespace engine {

// Keeps a list of running tweens and moves each one on once per Advance call. Add builds every
// tween: Move, MoveLocal, Value and ValueInt differ only in the apply callback and value range
// they hand it. Advance then checks the owner, uses up the delay, turns elapsed time into eased
// progress, and calls apply, onUpdate and finally onComplete. Cancelling or finishing only sets a
// flag that later steps respect, and flagged tweens leave the list at the end of Advance. The
// static Tweens functions forward to the current Engine's system.
struct Tween::Eased {
  tweeny::tween<float> progress = tweeny::from(0.0f).to(1.0f).during(1000);
};

Tween::Tween() : eased_(std::make_shared<Eased>()) {}

Tween& Tween::setEase(Ease ease) {
  auto& p = eased_->progress;
  switch (ease) {
    case Ease::Linear: p.via(tweeny::easing::linear); break;
    case Ease::InQuad: p.via(tweeny::easing::quadraticIn); break;
    case Ease::OutQuad: p.via(tweeny::easing::quadraticOut); break;
    case Ease::InOutQuad: p.via(tweeny::easing::quadraticInOut); break;
    case Ease::InCubic: p.via(tweeny::easing::cubicIn); break;
    case Ease::OutCubic: p.via(tweeny::easing::cubicOut); break;
    case Ease::InOutCubic: p.via(tweeny::easing::cubicInOut); break;
    case Ease::InSine: p.via(tweeny::easing::sinusoidalIn); break;
    case Ease::OutSine: p.via(tweeny::easing::sinusoidalOut); break;
    case Ease::InOutSine: p.via(tweeny::easing::sinusoidalInOut); break;
    case Ease::InBack: p.via(tweeny::easing::backIn); break;
    case Ease::OutBack: p.via(tweeny::easing::backOut); break;
    case Ease::InOutBack: p.via(tweeny::easing::backInOut); break;
    case Ease::OutBounce: p.via(tweeny::easing::bounceOut); break;
    case Ease::OutElastic: p.via(tweeny::easing::elasticOut); break;
  }
  return *this;
}

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

Tween& TweenSystem::Add(float from, float to, float duration, std::function<void(float)> apply, const Object& owner) {
  // The constructor is private to Tween and its friend, so std::make_unique could not call it.
  auto tween = std::unique_ptr<Tween>(new Tween());
  tween->id_ = nextId_++;
  tween->from_ = from;
  tween->to_ = to;
  // A negative duration becomes 0, which completes on the first Advance that gets past the delay.
  tween->duration_ = std::max(0.0f, duration);
  tween->apply_ = std::move(apply);
  tween->owner_ = &owner;
  // Null when the owner is a component, so Cancel and IsTweening by object do not match such a
  // tween.
  tween->target_ = dynamic_cast<const GameObject*>(&owner);
  tween->targetLife_ = owner.lifeToken();
  tweens_.push_back(std::move(tween));
  return *tweens_.back();
}

Tween& TweenSystem::Move(GameObject& object, const Vec3& to, float duration) {
  // Held through a shared pointer because the lambda's own captures are const, and copies of the
  // std::function must share one start.
  auto start = std::make_shared<std::optional<Vec3>>();
  Transform* t = &object.transform();
  // The start is read when the tween begins (after its delay), as a chained move expects.
  return Add(0.0f, 1.0f, duration, [t, start, to](float p) {
    if (!*start) *start = t->position();
    // Computed from the stored start each time, so a position set elsewhere in the meantime is
    // overwritten.
    t->setPosition(**start + (to - **start) * p);
  }, object);
}

Tween& TweenSystem::MoveLocal(GameObject& object, const Vec3& to, float duration) {
  auto start = std::make_shared<std::optional<Vec3>>();
  Transform* t = &object.transform();
  return Add(0.0f, 1.0f, duration, [t, start, to](float p) {
    if (!*start) *start = t->localPosition();
    // Both ends are in the parent's space, so the object still follows a parent that moves during
    // the tween.
    t->setLocalPosition(**start + (to - **start) * p);
  }, object);
}

Tween& TweenSystem::Value(const Object& owner, float from, float to, float duration,
                          std::function<void(float)> onValue) {
  return Add(from, to, duration, std::move(onValue), owner);
}

Tween& TweenSystem::ValueInt(const Object& owner, int from, int to, float duration, std::function<void(int)> onValue) {
  // Rounds to nearest rather than truncating: from 0 to 10 at progress 0.26 gives 2.6, passed on
  // as 3.
  return Add(static_cast<float>(from), static_cast<float>(to), duration,
             [fn = std::move(onValue)](float v) { fn(static_cast<int>(std::lround(v))); }, owner);
}

// Gone, or destroyed earlier this frame.
static bool OwnerGone(const std::weak_ptr<const int>& life, const Object* owner) {
  // Must come first: the casts below read the owner, which is valid only while its life token
  // holds.
  if (life.expired()) return true;
  if (const auto* object = dynamic_cast<const GameObject*>(owner)) return object->isDestroyPending();
  if (const auto* component = dynamic_cast<const Component*>(owner)) return component->isDestroyPending();
  return false;
}

void TweenSystem::Cancel(TweenId id) {
  for (auto& t : tweens_)
    if (t->id_ == id) t->cancelled_ = true;
}

void TweenSystem::Cancel(const GameObject& object) {
  for (auto& t : tweens_)
    if (t->target_ == &object) t->cancelled_ = true;
}

bool TweenSystem::IsTweening(const GameObject& object) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
    // target_ is compared as an address only; the life check keeps a new object at a reused
    // address from matching. A tween still in its delay counts.
    return t->target_ == &object && !t->cancelled_ && !t->targetLife_.expired();
  });
}

void TweenSystem::Advance(float gameDt, float realDt) {
  // Callbacks may add tweens; those are appended and start next frame.
  for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
    // The reference stays valid if a callback adds tweens, since the vector may move its pointers
    // but not the tweens themselves.
    Tween& t = *tweens_[i];
    if (t.cancelled_) continue;
    if (OwnerGone(t.targetLife_, t.owner_)) {
      t.cancelled_ = true;
      continue;
    }
    float dt = t.ignoreTimeScale_ ? realDt : gameDt;
    if (t.delay_ > 0.0f) {
      t.delay_ -= dt;
      if (t.delay_ > 0.0f) continue;
      // With 0.1 s of delay left and a 0.25 s frame, delay_ becomes -0.15, so 0.15 s goes to the
      // movement.
      dt = -t.delay_;  // the part of the frame after the delay counts
      t.delay_ = 0.0f;
    }
    t.elapsed_ += dt;
    float progress = 1.0f;
    // A zero duration skips the division and keeps progress at 1, landing on the end value.
    if (t.duration_ > 0.0f) {
      float fraction = std::min(1.0f, t.elapsed_ / t.duration_);
      progress = t.eased_->progress.seek(fraction);
    }
    // Back and elastic curves can leave 0..1, so the value may briefly pass either end.
    float value = t.from_ + (t.to_ - t.from_) * progress;
    // A callback may cancel its own tween; it then stops at once, without its later callbacks.
    if (t.apply_) t.apply_(value);
    if (t.onUpdate_ && !t.cancelled_) t.onUpdate_(value);
    if (t.cancelled_) continue;
    if (t.elapsed_ >= t.duration_) {
      // Set before onComplete, so IsTweening no longer counts this tween inside that callback.
      t.cancelled_ = true;
      if (t.onComplete_) t.onComplete_();
    }
  }
  // Removal waits until the loop is done, so indices hold and no tween is destroyed while its
  // callback runs.
  std::erase_if(tweens_, [](const auto& t) { return t->cancelled_; });
}

// Looked up on every call, so no reference to an earlier Engine is kept.
static TweenSystem& tweens() { return Engine::current().tweens(); }

Tween& Tweens::Move(GameObject& object, const Vec3& to, float duration) { return tweens().Move(object, to, duration); }
Tween& Tweens::MoveLocal(GameObject& object, const Vec3& to, float duration) {
  return tweens().MoveLocal(object, to, duration);
}
Tween& Tweens::Value(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue) {
  return tweens().Value(owner, from, to, duration, std::move(onValue));
}
Tween& Tweens::ValueInt(const Object& owner, int from, int to, float duration, std::function<void(int)> onValue) {
  return tweens().ValueInt(owner, from, to, duration, std::move(onValue));
}
void Tweens::Cancel(TweenId id) { tweens().Cancel(id); }
void Tweens::Cancel(const GameObject& object) { tweens().Cancel(object); }

}  // namespace engine
