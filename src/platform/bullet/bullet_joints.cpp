// Ragdoll joints on Bullet's cone-twist constraint. A constraint is made when both bodies are simulated
// and in the world, with its frames taken from the pose they have then, and dropped as soon as either is
// kinematic or leaves; so an animated (kinematic) limb never fights its joint.
#include <algorithm>
#include <cmath>

#include "platform/bullet/bullet_world.h"
#include "platform/character_joint.h"
#include "platform/engine.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::JointData;

namespace {

constexpr int kJointIterations = 6;
constexpr float kJointedSleepFactor = 4.0f;  // 2 s of Bullet's becomes 0.5 s

void Part(PhysicsWorld::Impl& w, JointData& j) {
  if (!j.constraint) return;
  if (!j.parked) w.world.removeConstraint(j.constraint.get());
  j.parked = false;
  j.constraint.reset();
  j.bodyA = j.bodyB = nullptr;
  ++w.jointsVersion;
}

// A frame at the joint whose x axis (the twist axis) runs from the joint into the limb.
btTransform JointFrame(const btTransform& body, const btVector3& pivot, const btVector3& alongLimb) {
  btVector3 x = alongLimb.length2() > 1e-8f ? alongLimb.normalized() : btVector3(0, -1, 0);
  btVector3 helper = std::fabs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(1, 0, 0);
  btVector3 z = x.cross(helper).normalized();
  btVector3 y = z.cross(x);
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  btTransform world(basis, pivot);
  return body.inverse() * world;
}

}  // namespace

void PartJointsOf(PhysicsWorld::Impl& w, const btRigidBody* body) {
  for (JointData* j : w.joints)
    if (j->constraint && (j->bodyA == body || j->bodyB == body)) Part(w, *j);
}

// Bullet lets a body sleep once it has been slow (under its sleeping thresholds) for 2 s on end, and a
// whole island only when all its bodies may. A thrown rider lying still would cost all his contacts and
// joints for those 2 s, so each slow step of a jointed body counts as kJointedSleepFactor steps.
void PhysicsWorld::Impl::HurryJointedBodiesToSleep(float h) {
  hurried.clear();
  for (JointData* j : joints) {
    // A parked joint's bodies are carried, out of Bullet's simulation: it counts no steps for them.
    if (!j->constraint || j->parked) continue;
    btTypedConstraint& c = *j->constraint;
    for (btRigidBody* body : {&c.getRigidBodyA(), &c.getRigidBodyB()}) {
      // Bullet has just counted this step (or started again from 0 for a body that moved).
      if (body->getActivationState() != ACTIVE_TAG || body->getDeactivationTime() <= 0.0f) continue;
      if (std::find(hurried.begin(), hurried.end(), body) != hurried.end()) continue;
      hurried.push_back(body);
      body->setDeactivationTime(body->getDeactivationTime() + h * (kJointedSleepFactor - 1.0f));
    }
  }
}

void PhysicsWorld::Enable(CharacterJoint& joint) {
  Impl& w = *impl_;
  JointData* j = joint.data_.get();
  if (std::find(w.joints.begin(), w.joints.end(), j) == w.joints.end()) w.joints.push_back(j);
}

void PhysicsWorld::Disable(CharacterJoint& joint) {
  Impl& w = *impl_;
  JointData* j = joint.data_.get();
  auto it = std::find(w.joints.begin(), w.joints.end(), j);
  if (it == w.joints.end()) return;
  Part(w, *j);
  w.joints.erase(it);
}

void PhysicsWorld::SyncJoints() {
  Impl& w = *impl_;
  for (JointData* j : w.joints) {
    CharacterJoint& c = *j->component;
    // Its own body is looked up again only when bodies came or went (or joints changed).
    if (j->ownFound != w.jointsVersion) {
      j->own = c.GetComponent<Rigidbody>();
      j->ownFound = w.jointsVersion;
    }
    Rigidbody* own = j->own.get();
    Rigidbody* other = c.connectedBody.get();
    BodyData* a = other ? other->data_.get() : nullptr;
    BodyData* b = own ? own->data_.get() : nullptr;
    bool live = a && b && a != b && a->inWorld && b->inWorld && !a->appliedKinematic && !b->appliedKinematic;
    if (j->constraint && (!live || j->bodyA != a->body.get() || j->bodyB != b->body.get())) Part(w, *j);
    if (!live || j->constraint) continue;
    // A joint holds only between bodies in Bullet's world: a carried group the new joint reaches goes back.
    w.LetGo(*a);
    w.LetGo(*b);
    btRigidBody& ra = *a->body;
    btRigidBody& rb = *b->body;
    btVector3 pivot = ToBt(c.transform().position());
    btVector3 along = rb.getCenterOfMassPosition() - pivot;
    j->constraint = std::make_unique<btConeTwistConstraint>(ra, rb, JointFrame(ra.getCenterOfMassTransform(), pivot, along),
                                                            JointFrame(rb.getCenterOfMassTransform(), pivot, along));
    float swing = c.swingLimit * mathf::kDeg2Rad, twist = c.twistLimit * mathf::kDeg2Rad;
    j->constraint->setLimit(swing, swing, twist, 0.9f, 0.3f, 1.0f);
    // A limb's joint settles in fewer solver rounds than the world's default gives contacts; most of a
    // thrown rider's cost was these rounds.
    j->constraint->setOverrideNumSolverIterations(kJointIterations);
    w.world.addConstraint(j->constraint.get(), true);  // joined limbs never collide with each other
    j->bodyA = &ra;
    j->bodyB = &rb;
    ++w.jointsVersion;
  }
}

// ---- the component ---------------------------------------------------------------------------------------

CharacterJoint::CharacterJoint() : data_(std::make_unique<physics_detail::JointData>()) { data_->component = this; }

CharacterJoint::~CharacterJoint() {
  if (Engine::exists())
    if (PhysicsWorld* w = Engine::current().subsystem<PhysicsWorld>()) w->Disable(*this);
}

bool CharacterJoint::isActive() const { return data_->constraint != nullptr; }

void CharacterJoint::OnEnable() { PhysicsWorld::Get().Enable(*this); }

void CharacterJoint::OnDisable() {
  if (PhysicsWorld* w = Engine::current().subsystem<PhysicsWorld>()) w->Disable(*this);
}

}  // namespace engine
