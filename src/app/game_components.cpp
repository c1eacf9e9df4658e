// The program's list of component folders. The order is the engine's types first, then each game folder
// from the data store outwards; a name registered twice stops the program at start-up.
#include "app/game_components.h"

#include "app/demo/demo_components.h"
#include "bike/bike_components.h"
#include "core/config.h"
#include "core/core_components.h"
#include "core/manager.h"
#include "effects/effects_components.h"
#include "frontend/frontend_components.h"
#include "monetisation/ads_manager.h"
#include "monetisation/monetisation_components.h"
#include "platform/engine.h"
#include "platform/engine_components.h"
#include "ride/ride_components.h"

namespace app {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  engine::RegisterEngineComponents(registry);
  RegisterCoreComponents(registry);
  RegisterBikeComponents(registry);
  RegisterRideComponents(registry);
  RegisterFrontendComponents(registry);
  RegisterMonetisationComponents(registry);
  RegisterEffectsComponents(registry);
  RegisterDemoComponents(registry);
}

void ResetGameState() {
  Config::Reset();
  Manager::ResetRun();
  AdsManager::forceAdsPosition.reset();
  AdsManager::rewardAdsPosition.reset();
}

void PrepareGame(engine::Engine& engine) {
  ResetGameState();
  RegisterGameComponents(engine.components());
}

}  // namespace app
