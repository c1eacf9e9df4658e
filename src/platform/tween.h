// Tweens on the game clock: move an object, or drive a float (field of view, fill amount) or an integer
// (a coin counter) from one value to another, with delay, easing and update/end callbacks. A tween bound
// to an object stops when the object is gone.
//
//   Tweens::Move(coin, target, 0.6f).setDelay(0.1f).setEase(Ease::OutQuad).setOnComplete([] { ... });
#pragma once

#include "platform/enum_range.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
                  InBack, OutBack, InOutBack, OutBounce, OutElastic };

using TweenId = std::uint64_t;

class Tween {
 public:
  TweenId id() const { return id_; }
  Tween& setDelay(float seconds) { delay_ = seconds; return *this; }
  Tween& setEase(Ease ease);
  Tween& setOnUpdate(std::function<void(float)> fn) { onUpdate_ = std::move(fn); return *this; }
  Tween& setOnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
  // Runs on real time instead of the game clock (menus while the game is paused).
  Tween& setIgnoreTimeScale(bool ignore) { ignoreTimeScale_ = ignore; return *this; }

 private:
  friend class TweenSystem;
  struct Eased;
  Tween();
  TweenId id_ = 0;
  float from_ = 0.0f, to_ = 1.0f, duration_ = 0.0f, delay_ = 0.0f, elapsed_ = 0.0f;
  std::shared_ptr<Eased> eased_;
  std::function<void(float)> apply_;   // receives the eased value
  std::function<void(float)> onUpdate_;
  std::function<void()> onComplete_;
  std::weak_ptr<const int> targetLife_;
  const Object* owner_ = nullptr;  // read only while targetLife_ holds
  bool ignoreTimeScale_ = false;
  bool cancelled_ = false;
  const GameObject* target_ = nullptr;
};

class TweenSystem {
 public:
  TweenSystem();
  ~TweenSystem();
  // The returned tween can be configured until the next Advance.
  Tween& Move(GameObject& object, const Vec3& to, float duration);       // world position
  Tween& MoveLocal(GameObject& object, const Vec3& to, float duration);
  // A value tween calls into code of its owner (a component, or an object), so it stops when the owner goes:
  // a counter tween must not outlive its scene.
  Tween& Value(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue);
  Tween& ValueInt(const Object& owner, int from, int to, float duration, std::function<void(int)> onValue);
  void Cancel(TweenId id);
  void Cancel(const GameObject& object);
  bool IsTweening(const GameObject& object) const;
  size_t activeCount() const { return tweens_.size(); }
  void Advance(float gameDt, float realDt);

 private:
  Tween& Add(float from, float to, float duration, std::function<void(float)> apply, const Object& owner);
  std::vector<std::unique_ptr<Tween>> tweens_;
  TweenId nextId_ = 1;
};

// The current Engine's tweens, as the game's components call them.
struct Tweens {
  static Tween& Move(GameObject& object, const Vec3& to, float duration);
  static Tween& MoveLocal(GameObject& object, const Vec3& to, float duration);
  static Tween& Value(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue);
  static Tween& ValueInt(const Object& owner, int from, int to, float duration, std::function<void(int)> onValue);
  static void Cancel(TweenId id);
  static void Cancel(const GameObject& object);
};

template <>
struct EnumRange<Ease> : EnumSpan<Ease::Linear, Ease::OutElastic> {};

}  // namespace engine
