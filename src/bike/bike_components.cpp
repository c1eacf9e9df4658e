// One line per component type of this folder (the engine's README says how a type registers).
#include "bike/bike_components.h"

#include "bike/bike_camera.h"
#include "bike/bike_switch.h"
#include "bike/change_camera.h"
#include "bike/rear_look_at.h"
#include "bike/smooth_follow.h"
#include "bike/bike_animation.h"
#include "bike/ride_test_setup.h"
#include "bike/riding_keys.h"
#include "bike/bike_control.h"
#include "bike/bike_feedback.h"
#include "bike/police_lights.h"
#include "bike/skidmarks.h"
#include "bike/wheel_skidmarks.h"
#include "bike/character_rip.h"
#include "bike/chase_camera.h"
#include "bike/ride_autopilot.h"
#include "bike/ride_stats.h"
#include "platform/component_registry.h"

// Binds each component type of the folder to a text name in the caller's registry; no component is
// created here. The names are string literals, so renaming a class leaves its registered name as
// it was.
void RegisterBikeComponents(engine::ComponentRegistry& registry) {
  registry.Add<BikeControl>("BikeControl");
  // NoFields is passed explicitly here, whereas BikeControl and BikeCamera list their fields and
  // methods in a static Describe.
  registry.Add<BikeFeedback>("BikeFeedback", engine::NoFields);
  registry.Add<CharacterRip>("CharacterRip");
  registry.Add<ChaseCamera>("ChaseCamera");
  registry.Add<PoliceLights>("PoliceLights");
  registry.Add<RideAutopilot>("RideAutopilot");
  registry.Add<RideStats>("RideStats", engine::NoFields);
  registry.Add<Skidmarks>("Skidmarks");
  registry.Add<WheelSkidmarks>("WheelSkidmarks");
  // Only what BikeCamera::Describe lists is in its field table; running state such as Switch,
  // restTime and PLValue is left out.
  registry.Add<BikeCamera>("BikeCamera");
  registry.Add<BikeSwitch>("BikeSwitch");
  registry.Add<ChangeCamera>("ChangeCamera");
  registry.Add<RearLookAt>("RearLookAt");
  registry.Add<SmoothFollow>("SmoothFollow");
  registry.Add<BikeAnimation>("BikeAnimation");
  registry.Add<RideTestSetup>("RideTestSetup");
  registry.Add<RidingKeys>("RidingKeys");
}
