// Rigidbody and Collider members that act on the Bullet body behind them.
#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;

namespace {
// The counter only goes up, so no two colliders share a serial. Contact pairs are keyed with the
// lower serial first, which gives a pair the same key whichever way round Bullet reports it.
long g_nextColliderSerial = 1;
}

// ---- Collider --------------------------------------------------------------------------------------------

Collider::Collider() : serial_(g_nextColliderSerial++) {}

Collider::~Collider() {
  // At shutdown the engine or its physics world may already be gone, so both are looked up before
  // the world is told.
  if (data_ && Engine::exists())
    if (PhysicsWorld* w = Engine::current().subsystem<PhysicsWorld>()) w->Disable(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().Enable(*this); }
void Collider::OnDisable() { PhysicsWorld::Get().Disable(*this); }

Rigidbody* Collider::attachedRigidbody() const { return data_ && data_->body ? data_->body->component : nullptr; }

// Only raises two flags, on this collider and on the world; nothing in Bullet is rebuilt here.
void Collider::Refresh() {
  if (!data_) return;
  data_->dirty = true;
  PhysicsWorld::Get().impl().structureDirty = true;
}

Collider::Shape BoxCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

Collider::Shape SphereCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

Collider::Shape CapsuleCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

Collider::Shape MeshCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Mesh;
  s.center = center;
  s.size = size;
  s.mesh = meshShape;
  return s;
}

// ---- Rigidbody -------------------------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (data_ && Engine::exists())
    if (PhysicsWorld* w = Engine::current().subsystem<PhysicsWorld>()) w->Disable(*this);
}

// Builds the body at the object's pose but leaves adding it to the world to OnEnable. Until this
// has run data_ is null: pose reads and writes fall back to the transform, velocities read as
// zero, and forces and moves are dropped.
void Rigidbody::Awake() {
  PhysicsWorld& world = PhysicsWorld::Get();
  data_ = std::make_unique<BodyData>();
  data_->component = this;
  data_->world = &world.impl();
  // Bullet takes a mass of 0 for a static body, hence the floor: mass 0 becomes 0.0001. There is
  // no motion state, so poses are read from the body itself.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(mass, 1e-4f), nullptr, &data_->emptyShape, btVector3(1, 1, 1));
  data_->body = std::make_unique<btRigidBody>(info);
  data_->body->setUserPointer(data_.get());
  data_->body->setUserIndex2(static_cast<int>(physics_detail::OwnerKind::Body));
  data_->body->setFlags(0);  // no gyroscopic term: a frozen axis must stay frozen
  data_->body->setDamping(0, 0);
  Transform& t = transform();
  btTransform pose = data_->ObjectToBody(t.position(), t.rotation());
  data_->body->setCenterOfMassTransform(pose);
  data_->body->setInterpolationWorldTransform(pose);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Enable(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().Disable(*this); }

Vec3 Rigidbody::position() const {
  if (!data_) return transform().position();
  Vec3 p;
  Quat q;
  data_->BodyToObject(p, q);
  return p;
}

Quat Rigidbody::rotation() const {
  if (!data_) return transform().rotation();
  // The body's frame differs from the object's by an offset alone, so its rotation serves for
  // both.
  return glm::normalize(ToGlm(data_->body->getCenterOfMassTransform().getRotation()));
}

void Rigidbody::GetPose(Vec3& p, Quat& q) const {
  if (!data_) {
    p = transform().position();
    q = transform().rotation();
    return;
  }
  data_->BodyToObject(p, q);
}

void Rigidbody::setPosition(const Vec3& p) {
  if (!data_) {
    transform().setPosition(p);
    return;
  }
  // rotation() is read from the body, so only the place changes.
  btTransform t = data_->ObjectToBody(p, rotation());
  data_->body->setCenterOfMassTransform(t);
  // For a kinematic body Bullet leaves the old pose in the interpolation transform. Setting both
  // makes this a jump, with no distance between the two to be read as speed.
  data_->body->setInterpolationWorldTransform(t);
  // A limb carried in flight stays in DISABLE_SIMULATION through this call; it is the pose no
  // longer matching carriedPose that makes CarryGroup let the group go.
  data_->body->activate(true);
  transform().setPosition(p);
  // p is in world space, while these records are local to the parent, so they are read back from
  // the transform.
  data_->writtenPosition = transform().localPosition();
  data_->writtenRotation = transform().localRotation();
}

void Rigidbody::setRotation(const Quat& q) {
  if (!data_) {
    transform().setRotation(q);
    return;
  }
  Quat n = glm::normalize(q);
  // Turns about the object's origin, not the centre of mass: a centre 1 m above the origin ends 1
  // m below it after half a turn about x.
  btTransform t = data_->ObjectToBody(position(), n);
  data_->body->setCenterOfMassTransform(t);
  data_->body->setInterpolationWorldTransform(t);
  data_->body->activate(true);
  transform().setRotation(n);
  data_->writtenPosition = transform().localPosition();
  data_->writtenRotation = transform().localRotation();
}

// Only stores the target; a second call before it is used replaces the first.
void Rigidbody::MovePosition(const Vec3& p) {
  if (!data_) return;
  data_->hasMovePosition = true;
  data_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!data_) return;
  data_->hasMoveRotation = true;
  data_->moveRotation = q;
}

Vec3 Rigidbody::velocity() const { return data_ ? ToGlm(data_->body->getLinearVelocity()) : Vec3(0.0f); }

void Rigidbody::setVelocity(const Vec3& v) {
  // Goes by the isKinematic field as it stands now, while the force methods go by
  // appliedKinematic.
  if (!data_ || isKinematic) return;
  data_->body->setLinearVelocity(ToBt(v));
  data_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return data_ ? ToGlm(data_->body->getAngularVelocity()) : Vec3(0.0f); }

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (!data_ || isKinematic) return;
  data_->body->setAngularVelocity(ToBt(w));
  data_->body->activate(true);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  return data_ ? ToGlm(data_->body->getCenterOfMassPosition()) : transform().position();
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  if (!data_) return Vec3(0.0f);
  // Bullet wants the offset from the centre of mass in world axes. At rest but spinning at (0, 0,
  // 2), a point 1 m along x moves at (0, 2, 0).
  return ToGlm(data_->body->getVelocityInLocalPoint(ToBt(p) - data_->body->getCenterOfMassPosition()));
}

// Force and Acceleration gather in pendingForce, which also keeps a ragdoll from being carried;
// Impulse and VelocityChange alter the velocity at once.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (!data_ || data_->appliedKinematic) return;
  btRigidBody& b = *data_->body;
  b.activate(true);
  switch (mode) {
    case ForceMode::Force: data_->pendingForce += ToBt(f); break;
    // Mass comes back from its inverse: at 0.5, an acceleration of 3 adds a force of 6. An inverse
    // of 0 adds nothing instead of dividing by zero.
    case ForceMode::Acceleration: data_->pendingForce += ToBt(f) * (b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    // The linear factor keeps frozen axes out, as applyCentralImpulse does by itself.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor()); break;
  }
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!data_ || data_->appliedKinematic) return;
  btRigidBody& b = *data_->body;
  b.activate(true);
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: data_->pendingTorque += t; break;
    case ForceMode::Acceleration: {
      // Per unit inertia: the inertia is diagonal in body axes.
      btMatrix3x3 basis = b.getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * t;
      btVector3 inv = b.getInvInertiaDiagLocal();
      // Dividing by the inverse inertia multiplies by the inertia: (3, 2, 5) with inverses (0.5,
      // 1, 0) gives (6, 2, 0), the locked axis getting no torque.
      local = btVector3(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                        inv.z() > 0 ? local.z() / inv.z() : 0);
      data_->pendingTorque += basis * local;
      break;
    }
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t); break;
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (!data_ || data_->appliedKinematic) return;
  btRigidBody& b = *data_->body;
  b.activate(true);
  btVector3 rel = ToBt(p) - b.getCenterOfMassPosition();
  btVector3 force = ToBt(f);
  switch (mode) {
    case ForceMode::Force:
      data_->pendingForce += force;
      // Force along a frozen axis must not turn the body either, so it is masked before the cross
      // product.
      data_->pendingTorque += rel.cross(force * b.getLinearFactor());
      break;
    case ForceMode::Acceleration: {
      float m = b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f;
      data_->pendingForce += force * m;
      data_->pendingTorque += rel.cross(force * m * b.getLinearFactor());
      break;
    }
    case ForceMode::Impulse: b.applyImpulse(force, rel); break;
    case ForceMode::VelocityChange: {
      float m = b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f;
      // The mass cancels for the centre, which gains f on its free axes; the spin gained still
      // depends on the inertia.
      b.applyImpulse(force * m, rel);
      break;
    }
  }
}

Vec3 Rigidbody::GetAccumulatedForce() const { return data_ ? ToGlm(data_->pendingForce) : Vec3(0.0f); }

// How much speed along direction a unit impulse at p gives that point. With mass 2, inverse
// inertia 1 and an arm of 1 m square to the direction, it is 0.5 + 1 = 1.5. Direction must be of
// unit length, as the result grows with its square; 0 means the body can't be pushed.
float Rigidbody::InverseMassAt(const Vec3& p, const Vec3& direction) const {
  if (!data_ || data_->appliedKinematic) return 0.0f;
  const btRigidBody& b = *data_->body;
  btVector3 d = ToBt(direction);
  btVector3 rel = ToBt(p) - b.getCenterOfMassPosition();
  btVector3 rxd = rel.cross(d);
  btVector3 lf = b.getLinearFactor();
  float linear = b.getInvMass() * (d * lf).dot(d);
  return linear + rxd.dot(b.getInvInertiaTensorWorld() * rxd);
}

// A carried limb is in DISABLE_SIMULATION, so it counts as awake.
bool Rigidbody::IsSleeping() const { return data_ && data_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
  if (data_) data_->body->activate(true);
}

}  // namespace engine
