// Field tables of the bike records.
#include "bike/bike_setting.h"

// Binds the members of each bike record to names, one table per struct, so that a record can be
// filled and copied field by field. Records nest: a table may list a member whose type has its own
// table here. WheelComponent has none, as it is built at creation and not filled in by a template.
// A new member needs a line here to become part of its table.
void ConnectWheel::Describe(engine::FieldTable<ConnectWheel>& f) {
  f.field("wheelFront", &ConnectWheel::wheelFront)
      .field("wheelBack", &ConnectWheel::wheelBack)
      .field("AxleFront", &ConnectWheel::AxleFront)
      .field("AxleBack", &ConnectWheel::AxleBack);
}

void WheelSetting::Describe(engine::FieldTable<WheelSetting>& f) {
  f.field("Radius", &WheelSetting::Radius).field("Weight", &WheelSetting::Weight).field("Distance", &WheelSetting::Distance);
}

// Both members are records with tables of their own, ConnectWheel and WheelSetting.
void BikeWheels::Describe(engine::FieldTable<BikeWheels>& f) {
  f.field("wheels", &BikeWheels::wheels).field("setting", &BikeWheels::setting);
}

void BikeLights::Describe(engine::FieldTable<BikeLights>& f) { f.field("brakeLights", &BikeLights::brakeLights); }

// These are the objects that carry the sources; BikeFeedback fetches the AudioSource from each,
// and an unset one just stays silent.
void BikeSounds::Describe(engine::FieldTable<BikeSounds>& f) {
  f.field("IdleEngine", &BikeSounds::IdleEngine)
      .field("LowEngine", &BikeSounds::LowEngine)
      .field("HighEngine", &BikeSounds::HighEngine)
      .field("lowCrash", &BikeSounds::lowCrash)
      .field("nitro", &BikeSounds::nitro)
      .field("switchGear", &BikeSounds::switchGear);
}

// Without brakeParticlePrefab a wheel gets neither surface particles nor tyre sound, since both
// live on the object made from it.
void BikeParticles::Describe(engine::FieldTable<BikeParticles>& f) {
  f.field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab)
      .field("shiftParticle1", &BikeParticles::shiftParticle1)
      .field("shiftParticle2", &BikeParticles::shiftParticle2);
}

// The tag must equal the collider's tag exactly, case included. An empty sound name means no clip.
void HitGround::Describe(engine::FieldTable<HitGround>& f) {
  f.field("tag", &HitGround::tag)
      .field("grounded", &HitGround::grounded)
      .field("brakeSound", &HitGround::brakeSound)
      .field("groundSound", &HitGround::groundSound)
      .field("brakeColor", &HitGround::brakeColor);
}

// Index 0 of gears is reverse, hence its negative default ratio. idleRPM and shiftUpRPM also set
// the range over which the engine sound's pitch rises.
void BikeSetting::Describe(engine::FieldTable<BikeSetting>& f) {
  f.field("hitGround", &BikeSetting::hitGround)
      .field("cameraSwitchView", &BikeSetting::cameraSwitchView)
      .field("MainBody", &BikeSetting::MainBody)
      .field("bikeSteer", &BikeSetting::bikeSteer)
      .field("maxWheelie", &BikeSetting::maxWheelie)
      .field("speedWheelie", &BikeSetting::speedWheelie)
      .field("slipBrake", &BikeSetting::slipBrake)
      .field("springs", &BikeSetting::springs)
      .field("dampers", &BikeSetting::dampers)
      .field("bikePower", &BikeSetting::bikePower)
      .field("shiftPower", &BikeSetting::shiftPower)
      .field("brakePower", &BikeSetting::brakePower)
      .field("shiftCentre", &BikeSetting::shiftCentre)
      .field("maxSteerAngle", &BikeSetting::maxSteerAngle)
      .field("maxTurn", &BikeSetting::maxTurn)
      .field("shiftDownRPM", &BikeSetting::shiftDownRPM)
      .field("shiftUpRPM", &BikeSetting::shiftUpRPM)
      .field("idleRPM", &BikeSetting::idleRPM)
      .field("stiffness", &BikeSetting::stiffness)
      .field("automaticGear", &BikeSetting::automaticGear)
      .field("gears", &BikeSetting::gears)
      .field("LimitBackwardSpeed", &BikeSetting::LimitBackwardSpeed)
      .field("LimitForwardSpeed", &BikeSetting::LimitForwardSpeed);
}
