// The spawn and the link, in the order a ride's start runs them.
#include "bike/ride_test_setup.h"

#include "bike/bike_animation.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/character_rip.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/time.h"

// Builds the whole test ride in Awake: the bike first, then the rider as a child of the bike's
// body, then the links between them, and last the camera, which takes both transforms. Without a
// bike nothing further happens; without a rider the camera still gets the bike. Update then only
// counts out the hold on the controls.
void RideTestSetup::Describe(engine::FieldTable<RideTestSetup>& fields) {
  fields.field("bikeTemplate", &RideTestSetup::bikeTemplate)
      .field("riderTemplate", &RideTestSetup::riderTemplate)
      .field("spawnPoint", &RideTestSetup::spawnPoint)
      .field("seat", &RideTestSetup::seat)
      .field("timeReset", &RideTestSetup::timeReset);
}

namespace {
// CharacterRip's points: right grip, left grip, right peg, left peg, bike root, event point.
void LinkRider(BikeAnimation& a, engine::GameObject& bikeObject) {
  CharacterRip* rip = bikeObject.GetComponent<CharacterRip>();
  // Linked before the check below, so a bike without a CharacterRip still gives the rider its
  // BikeControl.
  a.BikeScript = bikeObject.GetComponent<BikeControl>();
  if (!rip) return;
  a.IKPoints.rightHand = rip->AllTranform[0];
  a.IKPoints.leftHand = rip->AllTranform[1];
  a.IKPoints.rightFoot = rip->AllTranform[2];
  a.IKPoints.leftFoot = rip->AllTranform[3];
  a.myBike = rip->AllTranform[4];
  a.eventPoint = rip->AllTranform[5];
  if (rip->audioSource) a.crashSound = rip->audioSource->GetComponent<engine::AudioSource>();
}
}  // namespace

void RideTestSetup::Awake() {
  if (!bikeTemplate) {
    engine::Log("RideTestSetup: no bike template");
    return;
  }
  engine::Transform& at = spawnPoint ? *spawnPoint : transform();
  engine::GameObject* bikeObject =
      engine::Instantiate(*bikeTemplate, at.position(), engine::mathf::Euler(0.0f, 90.0f, 0.0f));
  if (!bikeObject) return;
  bike = bikeObject->GetComponent<BikeControl>();
  if (bike) {
    bike->controlMode = ControlMode::touch;
    bike->activeControl = false;
  }
  // Null without a BikeControl or a MainBody, and then no rider is spawned.
  engine::Transform* body = bike ? bike->bikeSetting.MainBody.get() : nullptr;
  engine::GameObject* riderObject = nullptr;
  if (riderTemplate && body) {
    // A bike model says where its seat is; a rider's origin is where he sits on it.
    engine::Transform* marker = body->Find("Seat");
    // Both choices are in the body's local space: the marker's world position is converted, while
    // seat is already local.
    engine::Vec3 place = marker ? body->InverseTransformPoint(marker->position()) : seat;
    riderObject = engine::Instantiate(*riderTemplate, body->TransformPoint(place), body->rotation(), body);
    if (riderObject) riderObject->transform().setLocalPosition(place);
  }
  if (riderObject) rider = riderObject->GetComponent<BikeAnimation>();
  if (rider) LinkRider(*rider, *bikeObject);
  if (BikeCamera* cam = Config::bikeCamera.get())
    cam->SetupCamera(&bikeObject->transform(), riderObject ? &riderObject->transform() : nullptr);
}

void RideTestSetup::Update() {
  // held_ is not reset, so once the hold has run out, clearing activeControl elsewhere lasts only
  // until the next Update. With timeReset 1 and frames of 0.25 s, the fourth Update releases the
  // controls.
  if (!bike || bike->activeControl) return;
  held_ += engine::Time::deltaTime();
  if (held_ >= timeReset) bike->activeControl = true;
}
