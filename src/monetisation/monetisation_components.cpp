// One line per component type of this folder (the engine's README says how a type registers).
#include "monetisation/monetisation_components.h"

#include "monetisation/ads_manager.h"
#include "monetisation/banner_component.h"
#include "monetisation/remote_config_control.h"
#include "monetisation/tracker_controller.h"
#include "monetisation/tracking_event.h"
#include "platform/component_registry.h"

void RegisterMonetisationComponents(engine::ComponentRegistry& registry) {
  registry.Add<RemoteConfigControl>("RemoteConfigControl");
  registry.Add<TrackerController>("TrackerController");
  registry.Add<TrackingEvent>("TrackingEvent");
  registry.Add<AdsManager>("AdsManager");
  registry.Add<BannerComponent>("BannerComponent");
}
