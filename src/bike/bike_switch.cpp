// Only the selected bike takes input; the camera starts it in the chase view.
#include "bike/bike_switch.h"

#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "platform/component_registry.h"

// Hands input and the ride camera to one bike of a list. CurrentBikeActive, also registered by
// name, visits every entry, so the bikes not chosen lose activeControl in the same call.
void BikeSwitch::Describe(engine::FieldTable<BikeSwitch>& fields) {
  fields.field("Bikes", &BikeSwitch::Bikes)
      .field("MyCamera", &BikeSwitch::MyCamera)
      .method("CurrentBikeActive", &BikeSwitch::CurrentBikeActive);
}

void BikeSwitch::CurrentBikeActive(int index) {
  BikeCamera* cam = MyCamera ? MyCamera->gameObject().GetComponent<BikeCamera>() : nullptr;
  for (size_t i = 0; i < Bikes.size(); ++i) {
    engine::Transform* bike = Bikes[i].get();
    if (!bike) continue;
    BikeControl* control = bike->gameObject().GetComponent<BikeControl>();
    // An index outside the list matches no bike: all lose input and the camera keeps its target.
    bool chosen = static_cast<int>(i) == index;
    if (chosen && cam) {
      cam->target = bike;
      cam->Switch = 0;
      if (control) cam->cameraSwitchView = control->bikeSetting.cameraSwitchView;
    }
    if (control) control->activeControl = chosen;
  }
}
