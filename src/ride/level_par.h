// LevelPar: the three par times of one level (scene data on the level's root, beside its Itemlevel), the
// fastest first. Data that is not three ascending positive times is refused with a log line naming the
// level, and the level then awards no stars.
#pragma once

#include "platform/scene.h"
#include "ride/best_times.h"

class LevelPar : public engine::Component {
 public:
  static void Describe(engine::FieldTable<LevelPar>& fields);
  ParTimes parTimes{0.0f, 0.0f, 0.0f};  // seconds: three, two and one star

  void Awake() override;
  bool valid() const { return valid_; }
  // The par times of a level object, or all zero (no stars) when it has none or they are refused.
  static ParTimes Of(const engine::GameObject* level);

 private:
  bool valid_ = false;
};
