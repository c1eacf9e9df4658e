// A ragdoll flying free as one piece. Its limbs' joints and Bullet's per-body work (bounds, integration,
// solver rows) are most of what a thrown rider costs, and they buy nothing while the limbs move together
// far from anything: then the jointed group is carried here as one rigid body (its momentum kept, gravity
// and each limb's drag already in its velocities), with its bodies left out of Bullet's simulation. It is let go, and
// simulated limb by limb again, as soon as anything it could touch comes near, code moves or pushes one
// of its bodies, or its limbs stop moving as one.
#include <algorithm>
#include <cmath>

#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::JointData;

namespace {

constexpr float kSlip = 0.05f;       // m/s a limb may move against the rigid motion of the whole
constexpr float kSpin = 0.1f;        // rad/s a limb may turn against it
constexpr float kClearance = 0.5f;   // m of free space kept around the group, beyond two steps' travel

// True when anything the group's bodies could touch has its broadphase box in the given box.
struct Neighbour : btBroadphaseAabbCallback {
  Neighbour(const std::vector<BodyData*>& g, btOverlappingPairCache* c) : group(g), cache(c) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    const BodyData* owner = physics_detail::OwnerBody(static_cast<const btCollisionObject*>(p->m_clientObject));
    if (owner && std::find(group.begin(), group.end(), owner) != group.end()) return true;
    if (cache->needsBroadphaseCollision(p, group.front()->body->getBroadphaseHandle())) near = true;
    return !near;
  }
  const std::vector<BodyData*>& group;
  btOverlappingPairCache* cache;
  bool near = false;
};

btMatrix3x3 WorldInertia(const btRigidBody& body) {
  const btVector3& inv = body.getInvInertiaDiagLocal();
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  return r.scaled(btVector3(1.0f / inv.x(), 1.0f / inv.y(), 1.0f / inv.z())) * r.transpose();
}

}  // namespace

// The jointed groups: bodies joined by live joints, each group labelled by a number.
void PhysicsWorld::Impl::FindJointedGroups() {
  flightBodies.clear();
  flightGroups.clear();
  auto indexOf = [&](BodyData* b) {
    auto it = std::find(flightBodies.begin(), flightBodies.end(), b);
    if (it != flightBodies.end()) return static_cast<size_t>(it - flightBodies.begin());
    flightBodies.push_back(b);
    flightGroups.push_back(static_cast<int>(flightBodies.size()));
    return flightBodies.size() - 1;
  };
  for (JointData* j : joints) {
    if (!j->constraint) continue;
    BodyData* a = BodyOf(j->bodyA);
    BodyData* b = BodyOf(j->bodyB);
    if (!a || !b) continue;
    size_t ia = indexOf(a), ib = indexOf(b);
    int from = flightGroups[ib], to = flightGroups[ia];
    if (from == to) continue;
    for (int& g : flightGroups)
      if (g == from) g = to;
  }
}

void PhysicsWorld::Impl::LetGo(BodyData& b) {
  if (!b.carried) return;
  b.carried = false;
  b.body->updateInertiaTensor();
  b.body->forceActivationState(ACTIVE_TAG);
  b.body->setDeactivationTime(0.0f);
}

void PhysicsWorld::Impl::CarryRigidFlights(float h) {
  FindJointedGroups();
  // A carried body whose joints went (a limb made kinematic, a joint switched off) is simulated again.
  for (BodyData* b : bodies)
    if (b->carried && std::find(flightBodies.begin(), flightBodies.end(), b) == flightBodies.end()) LetGo(*b);
  for (size_t first = 0; first < flightBodies.size(); ++first) {
    int label = flightGroups[first];
    if (std::find(flightGroups.begin(), flightGroups.begin() + static_cast<long>(first), label) !=
        flightGroups.begin() + static_cast<long>(first))
      continue;  // this group was seen at its first body
    flight.clear();
    for (size_t i = first; i < flightBodies.size(); ++i)
      if (flightGroups[i] == label) flight.push_back(flightBodies[i]);
    CarryGroup(h);
  }
}

// Carries the group in `flight` one step if it may fly as one, or lets it go.
void PhysicsWorld::Impl::CarryGroup(float h) {
  bool wasCarried = false, mayCarry = true;
  const btVector3 gravity = flight.front()->body->getGravity();
  for (BodyData* b : flight) {
    const btRigidBody& body = *b->body;
    wasCarried |= b->carried;
    int state = body.getActivationState();
    // Not asleep on Bullet's own account (lying still); and, when carried, not moved by code since (a limb
    // put elsewhere must be pulled back by its joints).
    bool awake = b->carried ? state == DISABLE_SIMULATION && body.getCenterOfMassTransform() == b->carriedPose
                            : state == ACTIVE_TAG || state == WANTS_DEACTIVATION;
    const btVector3& inv = body.getInvInertiaDiagLocal();
    mayCarry &= awake && b->inWorld && !b->appliedKinematic && b->wheels.empty() && b->appliedConstraints == 0 &&
                b->pendingForce.isZero() && b->pendingTorque.isZero() && body.getGravity() == gravity &&
                body.getInvMass() > 0.0f && inv.x() > 0.0f && inv.y() > 0.0f && inv.z() > 0.0f;
  }

  // The rigid motion that fits the limbs' motions: the whole's velocity, and the turn that carries its
  // angular momentum about its centre of mass.
  btScalar mass = 0;
  btVector3 centre(0, 0, 0), momentum(0, 0, 0);
  if (mayCarry) {
    for (BodyData* b : flight) {
      btScalar m = 1.0f / b->body->getInvMass();
      mass += m;
      centre += b->body->getCenterOfMassPosition() * m;
      momentum += b->body->getLinearVelocity() * m;
    }
    centre /= mass;
  }
  btVector3 velocity = mayCarry ? momentum / mass : btVector3(0, 0, 0);
  btVector3 spin(0, 0, 0);
  btScalar extent = 0;
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  if (mayCarry) {
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    btVector3 angular(0, 0, 0);
    for (BodyData* b : flight) {
      const btRigidBody& body = *b->body;
      btScalar m = 1.0f / body.getInvMass();
      btVector3 r = body.getCenterOfMassPosition() - centre;
      btMatrix3x3 own = WorldInertia(body);
      angular += own * body.getAngularVelocity() + r.cross(body.getLinearVelocity() - velocity) * m;
      btScalar rr = r.length2();
      inertia += own + btMatrix3x3(rr - r.x() * r.x(), -r.x() * r.y(), -r.x() * r.z(), -r.y() * r.x(), rr - r.y() * r.y(),
                                   -r.y() * r.z(), -r.z() * r.x(), -r.z() * r.y(), rr - r.z() * r.z()) * m;
      extent = std::max(extent, r.length());
    }
    spin = inertia.inverse() * angular;
    for (BodyData* b : flight) {
      const btRigidBody& body = *b->body;
      btVector3 r = body.getCenterOfMassPosition() - centre;
      bool together = (body.getLinearVelocity() - velocity - spin.cross(r)).length2() <= kSlip * kSlip &&
                      (body.getAngularVelocity() - spin).length2() <= kSpin * kSpin;
      mayCarry &= together;
      if (!mayCarry) break;
      btVector3 blo, bhi;
      body.getCollisionShape()->getAabb(body.getWorldTransform(), blo, bhi);
      if (b == flight.front()) {
        lo = blo;
        hi = bhi;
      }
      lo.setMin(blo);
      hi.setMax(bhi);
    }
  }
  if (mayCarry) {
    // Anything within two steps' travel of any point of the group, and a margin, lets it go.
    btScalar travel = 2.0f * h * (velocity.length() + gravity.length() * h + spin.length() * extent) + kClearance;
    btVector3 reach(travel, travel, travel);
    Neighbour neighbour(flight, world.getPairCache());
    broadphase.aabbTest(lo - reach, hi + reach, neighbour);
    mayCarry = !neighbour.near;
  }

  if (!mayCarry) {
    if (wasCarried)
      for (BodyData* b : flight) LetGo(*b);
    return;
  }

  velocity += gravity * h;
  btVector3 newCentre = centre + velocity * h;
  btScalar angle = spin.length() * h;
  btMatrix3x3 turn = btMatrix3x3::getIdentity();
  if (angle > 1e-9f) turn.setRotation(btQuaternion(spin / spin.length(), angle));
  for (BodyData* b : flight) {
    btRigidBody& body = *b->body;
    const btTransform& was = body.getCenterOfMassTransform();
    btVector3 r = turn * (was.getOrigin() - centre);
    btTransform t(turn * was.getBasis(), newCentre + r);
    // Its world inertia is brought up to date when it is let go.
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.setLinearVelocity(velocity + spin.cross(r));
    body.setAngularVelocity(spin);
    if (!b->carried) body.forceActivationState(DISABLE_SIMULATION);
    b->carried = true;
    b->carriedPose = t;
  }
}

}  // namespace engine
