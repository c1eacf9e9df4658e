/*
 * Checks a level's par times once on waking and hands them out only if they passed.
 */
#include "ride/level_par.h"

#include <cmath>

#include "platform/component_registry.h"
#include "platform/engine.h"

void LevelPar::Describe(engine::FieldTable<LevelPar>& fields) { fields.field("parTimes", &LevelPar::parTimes); }

void LevelPar::Awake() {
  valid_ = true;
  for (size_t i = 0; i < parTimes.size(); ++i) {
    const float t = parTimes[i];
    // The finite test catches NaN, which would pass both comparisons. Equal neighbours are
    // accepted: 30, 30, 45 is valid, 30, 25, 45 is not.
    if (!std::isfinite(t) || t <= 0.0f || (i > 0 && t < parTimes[i - 1])) valid_ = false;
  }
  if (!valid_) engine::Log("LevelPar: " + name() + ": field 'parTimes' must be three ascending times in seconds");
}

ParTimes LevelPar::Of(const engine::GameObject* level) {
  const LevelPar* par = level ? level->GetComponent<LevelPar>() : nullptr;
  if (!par || !par->valid()) return {0.0f, 0.0f, 0.0f};
  return par->parTimes;
}
