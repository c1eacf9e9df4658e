// The silent default of the bike's feedback.
#include "bike/bike_effects.h"

BikeEffects& BikeEffects::None() {
  static BikeEffects none;
  return none;
}
