// A ragdoll flying free as one piece. Its limbs' joints and Bullet's per-body work (bounds, integration,
// solver rows) are most of what a thrown rider costs, and they buy nothing while the limbs move together
// far from anything: then the jointed group is carried here as one rigid body (its momentum kept, its
// limbs' drag taken off it as a whole, gravity added), with its bodies left out of Bullet's simulation.
// Its motion is worked out from the limbs once, when carrying starts, and kept from step to step while
// nothing touches them. It is let go, and simulated limb by limb again, as soon as anything it could touch
// comes near, code moves or pushes one of its bodies, or its limbs stop moving as one.
#include <algorithm>
#include <cmath>

#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::CarriedMotion;
using physics_detail::JointData;

namespace {

constexpr float kSlip = 0.05f;       // m/s a limb may move against the rigid motion of the whole
constexpr float kSpin = 0.1f;        // rad/s a limb may turn against it
constexpr float kClearance = 0.5f;   // m of free space kept around the group, beyond two steps' travel

// True when anything the group's bodies could touch has its broadphase box in the given box.
struct Neighbour : btBroadphaseAabbCallback {
  Neighbour(int g, btBroadphaseProxy* l, btOverlappingPairCache* c) : group(g), lead(l), cache(c) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    const BodyData* owner = physics_detail::OwnerBody(static_cast<const btCollisionObject*>(p->m_clientObject));
    if (owner && owner->flightGroup == group) return true;
    if (cache->needsBroadphaseCollision(p, lead)) near = true;
    return !near;
  }
  int group;
  btBroadphaseProxy* lead;
  btOverlappingPairCache* cache;
  bool near = false;
};

// What a step's drag leaves of a velocity, as the simulation takes it off a simulated body (1 / s drag).
btScalar Keep(float h, float drag) { return 1.0f / (1.0f + h * std::max(0.0f, drag)); }

btMatrix3x3 WorldInertia(const btRigidBody& body) {
  const btVector3& inv = body.getInvInertiaDiagLocal();
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  return r.scaled(btVector3(1.0f / inv.x(), 1.0f / inv.y(), 1.0f / inv.z())) * r.transpose();
}

}  // namespace

// Bullet's own loop, which integrates every body that is neither static nor kinematic, asleep or not.
void physics_detail::DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || body->getActivationState() == DISABLE_SIMULATION) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// The jointed groups: bodies joined by live joints, laid out group after group (flightStarts), found again
// only when a joint was made or parted or a body came or went.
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
  // Each group's bodies in the order they were met, the groups in the order of their first bodies.
  flightOrder.clear();
  flightStarts.clear();
  for (BodyData* b : bodies) b->flightGroup = -1;
  for (size_t first = 0; first < flightBodies.size(); ++first) {
    int label = flightGroups[first];
    if (flightBodies[first]->flightGroup >= 0) continue;  // its group was laid out at its first body
    flightStarts.push_back(flightOrder.size());
    for (size_t i = first; i < flightBodies.size(); ++i)
      if (flightGroups[i] == label) {
        flightBodies[i]->flightGroup = label;
        flightOrder.push_back(flightBodies[i]);
      }
  }
  flightStarts.push_back(flightOrder.size());
}

// The whole group goes back: its joints hold only between bodies both in Bullet's world.
void PhysicsWorld::Impl::LetGo(BodyData& b) {
  if (!b.carried) return;
  const BodyData* carrier = b.carrier;
  for (BodyData* o : bodies) {
    if (!o->carried || o->carrier != carrier) continue;
    o->carried = false;
    if (o->parked) {
      // As AddBodyToWorld adds it: a carried body is never kinematic.
      world.addRigidBody(o->body.get(), physics_detail::kDynamic, physics_detail::kMaskDynamic);
      if (!o->appliedGravity) o->body->setGravity(btVector3(0, 0, 0));
      o->parked = false;
    }
    o->body->updateInertiaTensor();
    o->body->forceActivationState(ACTIVE_TAG);
    o->body->setDeactivationTime(0.0f);
    o->stepStart = o->body->getCenterOfMassTransform();  // for the sweep, should it be let go mid-step
  }
  for (JointData* j : joints)
    if (j->parked && j->constraint && !BodyOf(j->bodyA)->parked && !BodyOf(j->bodyB)->parked) {
      world.addConstraint(j->constraint.get(), true);
      j->parked = false;
    }
}

// The group in `flight`, carried from now on, leaves Bullet's world with its joints: Bullet would only
// walk past them every step (islands, solver groups, bounds).
void PhysicsWorld::Impl::Park() {
  int label = flight.front()->flightGroup;
  for (JointData* j : joints)
    if (j->constraint && !j->parked && BodyOf(j->bodyA)->flightGroup == label) {
      world.removeConstraint(j->constraint.get());
      j->parked = true;
    }
  for (BodyData* b : flight)
    if (!b->parked) {
      world.removeRigidBody(b->body.get());
      b->parked = true;
    }
}

void PhysicsWorld::Impl::CarryRigidFlights(float h) {
  if (groupsFound != jointsVersion) {
    groupsFound = jointsVersion;
    FindJointedGroups();
    // A carried body whose joints went (a limb made kinematic, a joint switched off) is simulated again.
    for (BodyData* b : bodies)
      if (b->carried && b->flightGroup < 0) LetGo(*b);
  }
  for (size_t g = 0; g + 1 < flightStarts.size(); ++g) {
    flight.assign(flightOrder.begin() + static_cast<long>(flightStarts[g]),
                  flightOrder.begin() + static_cast<long>(flightStarts[g + 1]));
    CarryGroup(h);
  }
}

// Carries the group in `flight` one step if it may fly as one, or lets it go.
void PhysicsWorld::Impl::CarryGroup(float h) {
  bool wasCarried = false, mayCarry = true, parked = true;
  BodyData& lead = *flight.front();
  CarriedMotion& motion = lead.motion;
  // Carried last step and touched by nothing since: each body where carrying put it (checked with
  // mayCarry) and moving as carrying left it. Then its motion goes on from what was kept of it.
  bool untouched = motion.bodies == flight.size();
  const btVector3 gravity = lead.body->getGravity();
  for (BodyData* b : flight) {
    const btRigidBody& body = *b->body;
    wasCarried |= b->carried;
    parked &= b->parked;
    untouched = untouched && b->carried && b->carrier == &lead && body.getLinearVelocity() == b->carriedVelocity &&
                body.getAngularVelocity() == motion.spin;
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
  if (!mayCarry) {
    if (wasCarried)
      for (BodyData* b : flight) LetGo(*b);
    return;
  }

  if (untouched) {
    // The limbs' drag, as it would have taken momentum off each of them (kept in the group's own axes: the
    // first body's, which turn with it).
    const btMatrix3x3& axes = lead.body->getCenterOfMassTransform().getBasis();
    motion.velocity *= motion.linearKeep;
    motion.spin = axes * (motion.spinKeep * (axes.transpose() * motion.spin));
  } else if (!StartCarrying(h)) {
    if (wasCarried)
      for (BodyData* b : flight) LetGo(*b);
    return;
  }

  // Anything within two steps' travel of any point of the group, and a margin, lets it go.
  btScalar travel = 2.0f * h * (motion.velocity.length() + gravity.length() * h + motion.spin.length() * motion.extent) + kClearance;
  btScalar reach = motion.radius + travel;
  // The lead body as the broadphase knows a dynamic body, for the layer and group filters (while parked
  // it has no proxy of its own).
  btBroadphaseProxy standIn(motion.centre, motion.centre, lead.body.get(), physics_detail::kDynamic,
                            physics_detail::kMaskDynamic);
  Neighbour neighbour(lead.flightGroup, &standIn, world.getPairCache());
  broadphase.aabbTest(motion.centre - btVector3(reach, reach, reach), motion.centre + btVector3(reach, reach, reach), neighbour);
  if (neighbour.near) {
    for (BodyData* b : flight) LetGo(*b);
    motion.bodies = 0;
    return;
  }

  btVector3 velocity = motion.velocity + gravity * h;
  const btVector3& spin = motion.spin;
  btVector3 newCentre = motion.centre + velocity * h;
  btScalar angle = spin.length() * h;
  btQuaternion turning = angle > 1e-9f ? btQuaternion(spin / spin.length(), angle) : btQuaternion::getIdentity();
  btMatrix3x3 turn(turning);
  for (BodyData* b : flight) {
    btRigidBody& body = *b->body;
    const btTransform& was = body.getCenterOfMassTransform();
    btVector3 r = turn * (was.getOrigin() - motion.centre);
    // Turned as a quaternion, which stays a rotation however long it flies (and is what the pose is read
    // from while carried).
    if (!b->carried) b->carriedRotation = was.getRotation();
    b->carriedRotation = (turning * b->carriedRotation).normalized();
    btTransform t(b->carriedRotation, newCentre + r);
    // Its world inertia is brought up to date when it is let go, and Bullet predicts its interpolation
    // transform afresh before it reads it.
    body.setWorldTransform(t);
    b->carriedVelocity = velocity + spin.cross(r);
    body.setLinearVelocity(b->carriedVelocity);
    body.setAngularVelocity(spin);
    if (!b->carried) body.forceActivationState(DISABLE_SIMULATION);
    b->carried = true;
    b->carrier = &lead;
    b->carriedPose = t;
  }
  motion.velocity = velocity;
  motion.centre = newCentre;
  motion.bodies = flight.size();
  if (!parked) Park();
}

// The rigid motion that fits the limbs' motions, if they move as one: the whole's velocity, and the turn
// that carries its angular momentum about its centre of mass. Kept on the group's first body.
bool PhysicsWorld::Impl::StartCarrying(float h) {
  CarriedMotion& motion = flight.front()->motion;
  motion.bodies = 0;
  btScalar mass = 0, linearKeep = 0;
  btVector3 centre(0, 0, 0), momentum(0, 0, 0);
  for (BodyData* b : flight) {
    btScalar m = 1.0f / b->body->getInvMass();
    mass += m;
    centre += b->body->getCenterOfMassPosition() * m;
    momentum += b->body->getLinearVelocity() * m;
    linearKeep += m * Keep(h, b->component->drag);
  }
  centre /= mass;
  btVector3 velocity = momentum / mass;
  btScalar extent = 0;
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0), kept(0, 0, 0, 0, 0, 0, 0, 0, 0);
  btVector3 angular(0, 0, 0);
  for (BodyData* b : flight) {
    const btRigidBody& body = *b->body;
    btScalar m = 1.0f / body.getInvMass();
    btVector3 r = body.getCenterOfMassPosition() - centre;
    btMatrix3x3 own = WorldInertia(body);
    angular += own * body.getAngularVelocity() + r.cross(body.getLinearVelocity() - velocity) * m;
    btScalar rr = r.length2();
    btMatrix3x3 offset = btMatrix3x3(rr - r.x() * r.x(), -r.x() * r.y(), -r.x() * r.z(), -r.y() * r.x(), rr - r.y() * r.y(),
                                     -r.y() * r.z(), -r.z() * r.x(), -r.z() * r.y(), rr - r.z() * r.z()) * m;
    inertia += own + offset;
    // A limb's own turning loses to its angular drag, its swing about the whole's centre to its drag.
    kept += own * Keep(h, b->component->angularDrag) + offset * Keep(h, b->component->drag);
    extent = std::max(extent, r.length());
  }
  btMatrix3x3 unturn = inertia.inverse();
  btVector3 spin = unturn * angular;
  btScalar radius = 0;  // of a ball about the centre holding every limb's bounds
  for (BodyData* b : flight) {
    const btRigidBody& body = *b->body;
    btVector3 r = body.getCenterOfMassPosition() - centre;
    bool together = (body.getLinearVelocity() - velocity - spin.cross(r)).length2() <= kSlip * kSlip &&
                    (body.getAngularVelocity() - spin).length2() <= kSpin * kSpin;
    if (!together) return false;
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
    radius = std::max(radius, ((lo + hi) * 0.5f - centre).length() + (hi - lo).length() * 0.5f);
  }
  const btMatrix3x3& axes = flight.front()->body->getCenterOfMassTransform().getBasis();
  motion.centre = centre;
  motion.velocity = velocity;
  motion.spin = spin;
  motion.linearKeep = linearKeep / mass;
  motion.spinKeep = axes.transpose() * (unturn * kept) * axes;
  motion.extent = extent;
  motion.radius = radius;
  return true;
}

}  // namespace engine
