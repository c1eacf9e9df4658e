// One wheel's skid-mark emitter.
#include "bike/wheel_skidmarks.h"

#include <cmath>

#include "bike/skidmarks.h"
#include "platform/engine.h"
#include "platform/time.h"

void WheelSkidmarks::Describe(engine::FieldTable<WheelSkidmarks>& fields) {
  fields.field("startSlipValue", &WheelSkidmarks::startSlipValue);
}

void WheelSkidmarks::Awake() {
  skidCaller = &transform().root()->gameObject();
  body_ = skidCaller->GetComponent<engine::Rigidbody>();
  wheel_col = GetComponent<engine::WheelCollider>();
  auto found = gameObject().world().FindObjectsOfType<Skidmarks>();
  if (found.empty()) {
    engine::Log("No skidmarks object found. Skidmarks will not be drawn");
    return;
  }
  skidmarks = found.front();
}

void WheelSkidmarks::FixedUpdate() {
  if (!skidmarks || !wheel_col) return;
  engine::WheelHit hit;
  if (!wheel_col->GetGroundHit(hit)) hit = engine::WheelHit{};
  float slip = std::fabs(hit.sidewaysSlip);
  if (slip <= startSlipValue) {
    lastSkidmark = -1;
    return;
  }
  // Laid two steps ahead of the contact, so the mark keeps up with the wheel drawn at the frame's end.
  engine::Vec3 velocity = body_ ? body_->velocity() : engine::Vec3(0.0f);
  engine::Vec3 at = hit.point + 2.0f * velocity * engine::Time::deltaTime();
  lastSkidmark = skidmarks->AddSkidMark(at, hit.normal, slip * 0.5f, lastSkidmark);
}
