// Sums the path the bike's root travels, one physics step at a time.
#include "bike/ride_stats.h"

#include "bike/bike_control.h"
#include "platform/component_registry.h"

REGISTER_COMPONENT(RideStats) {}

void RideStats::Start() {
  bike_ = GetComponent<BikeControl>();
  last_ = transform().position();
}

void RideStats::FixedUpdate() {
  engine::Vec3 p = transform().position();
  distance += glm::length(p - last_);
  last_ = p;
  if (bike_ && bike_->speed > topSpeed) topSpeed = bike_->speed;
}
