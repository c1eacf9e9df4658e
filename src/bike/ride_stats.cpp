// Sums the path the bike's root travels, one physics step at a time.
#include "bike/ride_stats.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bike/bike_control.h"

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

// FNV-1a over the bytes of the values that make up where the bike is and how it moves.
std::string BikeStateHash(const BikeControl& bike) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  auto mix3 = [&mix](const engine::Vec3& v) {
    mix(v.x);
    mix(v.y);
    mix(v.z);
  };
  engine::Rigidbody& body = *bike.myRigidbody;
  mix3(body.position());
  engine::Quat q = body.rotation();
  mix(q.x);
  mix(q.y);
  mix(q.z);
  mix(q.w);
  mix3(body.velocity());
  mix3(body.angularVelocity());
  for (const WheelComponent& w : bike.wheels) mix(w.collider ? w.collider->rpm() : 0.0f);
  mix(bike.motorRPM);
  mix(static_cast<float>(bike.currentGear));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

