// The physics components' fields, as scene data names them.
#include "platform/physics.h"

#include "platform/component_registry.h"
#include "platform/wheel_collider.h"

namespace engine {

namespace {
// Adds the fields that the box, sphere, capsule and mesh colliders inherit, so each Describe below
// lists just its own. The calls need the template keyword because the table's type depends on T.
template <class T>
void ColliderFields(engine::FieldTable<T>& fields) {
  // The members are the base's: name their type so they bind to the derived table.
  fields.template field<bool>("isTrigger", &T::isTrigger)
      .template field<float>("friction", &T::friction)
      .template field<float>("bounciness", &T::bounciness)
      .template field<engine::Vec3>("center", &T::center);
}
}  // namespace

// The simulated state in data_ and stepPoses_ is not listed: the table covers settings only.
void Rigidbody::Describe(FieldTable<Rigidbody>& fields) {
  // Some fields work together. centerOfMass counts only when automaticCenterOfMass is false, and
  // that flag starts true, so data must set both. constraints is a plain int of summed flags: 16 +
  // 64 = 80 freezes rotation about x and z.
  fields.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("constraints", &Rigidbody::constraints)
      .field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
      .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .field("inertiaTensor", &Rigidbody::inertiaTensor)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
      .field("interpolate", &Rigidbody::interpolate);
}

void BoxCollider::Describe(FieldTable<BoxCollider>& fields) {
  ColliderFields(fields);
  fields.field("size", &BoxCollider::size);
}

void SphereCollider::Describe(FieldTable<SphereCollider>& fields) {
  ColliderFields(fields);
  fields.field("radius", &SphereCollider::radius);
}

// height runs end to end, caps included: the defaults, radius 0.5 and height 2, leave a straight
// middle of 1.
void CapsuleCollider::Describe(FieldTable<CapsuleCollider>& fields) {
  ColliderFields(fields);
  fields.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Describe(FieldTable<MeshCollider>& fields) {
  ColliderFields(fields);
  // The data name is "shape" but the member is meshShape, as shape() is already a method; the two
  // must not be assumed equal.
  fields.field("shape", &MeshCollider::meshShape).field("size", &MeshCollider::size);
}

// Does not go through ColliderFields: center is listed here directly, while isTrigger, friction
// and bounciness are not settable through this table. Grip has its own forwardFriction and
// sidewaysFriction instead.
void WheelCollider::Describe(FieldTable<WheelCollider>& fields) {
  fields.field("radius", &WheelCollider::radius)
      .field("mass", &WheelCollider::mass)
      .field("wheelDampingRate", &WheelCollider::wheelDampingRate)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("suspensionSpring", &WheelCollider::suspensionSpring)
      .field("forwardFriction", &WheelCollider::forwardFriction)
      .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("steerAngle", &WheelCollider::steerAngle)
      .field("center", &WheelCollider::center);
}

}  // namespace engine
