// Edges of the keys and axes become handler calls on the ride camera.
#include "bike/riding_keys.h"

#include <algorithm>

#include "bike/bike_camera.h"
#include "platform/component_registry.h"
#include "platform/input.h"

// Samples the keys and axes into a Held each frame, and Send passes on just the values that differ
// from the last sample. Awake must find a BikeCamera on the same object, or Update does nothing.
void RidingKeys::Describe(engine::FieldTable<RidingKeys>& fields) { fields.field("controls", &RidingKeys::controls); }

void RidingKeys::Awake() { camera_ = GetComponent<BikeCamera>(); }

void RidingKeys::Update() {
  if (!camera_) return;
  using engine::Input;
  using engine::Key;
  if (engine::GameObject* shown = controls.get(); shown && !shown->activeInHierarchy()) {
    // A default Held releases whatever was held; on later hidden frames nothing differs, so no
    // handler is called.
    Send(Held{});
    return;
  }
  float vertical = Input::GetAxisRaw("Vertical");
  Held now;
  // One axis feeds two inputs: -0.6 gives forward 0 and back -0.6, so back is never positive.
  now.forward = std::max(vertical, 0.0f);
  now.back = std::min(vertical, 0.0f);
  now.steer = Input::GetAxisRaw("Horizontal");
  now.wheelie = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
  now.handBrake = Input::GetKey(Key::Space);
  now.nitro = Input::GetKey(Key::N) || Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
  Send(now);
}

void RidingKeys::Send(const Held& now) {
  if (now.forward != last_.forward) camera_->BikeAccelForward(now.forward);
  if (now.back != last_.back) camera_->BikeAccelBack(now.back);
  if (now.steer != last_.steer) camera_->BikeSteer(now.steer);
  if (now.wheelie != last_.wheelie) camera_->BikeShift(now.wheelie);
  if (now.handBrake != last_.handBrake) camera_->BikeHandBrake(now.handBrake);
  if (now.nitro != last_.nitro) camera_->NoS(now.nitro);
  last_ = now;
}
