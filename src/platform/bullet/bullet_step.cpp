// The per-step phases around the simulation: what code changed goes in (body fields, teleports, moves,
// moved colliders), damping and freezes, the sweep of fast bodies, and poses back out to the Transforms.
#include "platform/bullet/bullet_world.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

namespace {
bool SamePose(const Vec3& a, const Quat& q, const Vec3& b, const Quat& r) { return a == b && q == r; }
}  // namespace

// ---- per step --------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyBodyFields(BodyData& b) {
  Rigidbody& r = *b.component;
  btRigidBody& body = *b.body;
  Vec3 wantedInertia = r.inertiaTensor == Vec3(0.0f) ? b.computedInertia : r.inertiaTensor;
  bool massChanged = r.mass != b.appliedMass || r.isKinematic != b.appliedKinematic || wantedInertia != b.appliedInertia;
  if (massChanged) {
    LetGo(b);  // Bullet would not take the activation states below from a carried body
    bool wasIn = b.inWorld;
    if (r.isKinematic != b.appliedKinematic) RemoveBodyFromWorld(b);
    b.appliedMass = r.mass;
    b.appliedKinematic = r.isKinematic;
    b.appliedInertia = wantedInertia;
    if (r.isKinematic) {
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      b.invInertiaFree = Vec3(0.0f);
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      float m = std::max(r.mass, 1e-4f);
      body.setMassProps(m, ToBt(wantedInertia));
      b.invInertiaFree = 1.0f / glm::max(wantedInertia, Vec3(1e-6f));
    }
    body.setActivationState(r.isKinematic || !b.wheels.empty() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.appliedConstraints = -1;
    if (wasIn && !b.inWorld) AddBodyToWorld(b);
  }
  if (r.useGravity != b.appliedGravity || massChanged) {
    b.appliedGravity = r.useGravity;
    if (r.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world.getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }
  if (r.constraints != b.appliedConstraints) {
    b.appliedConstraints = r.constraints;
    int c = r.constraints;
    using namespace RigidbodyConstraints;
    body.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1, (c & FreezePositionZ) ? 0 : 1));
    Vec3 inv = b.invInertiaFree;
    if (c & FreezeRotationX) inv.x = 0;
    if (c & FreezeRotationY) inv.y = 0;
    if (c & FreezeRotationZ) inv.z = 0;
    body.setInvInertiaDiagLocal(ToBt(inv));
    body.updateInertiaTensor();
  }
  Vec3 wantedCom = r.automaticCenterOfMass ? b.autoCom : r.centerOfMass;
  bool comChanged = wantedCom != b.com;
  if (comChanged) {
    // Keep the object where it is: the body's origin moves to the new centre and the shapes move back.
    Vec3 objPos;
    Quat objRot;
    b.BodyToObject(objPos, objRot);
    btVector3 omega = body.getAngularVelocity();
    btVector3 shift = ToBt(objRot * (wantedCom - b.com));
    body.setLinearVelocity(body.getLinearVelocity() + omega.cross(shift));
    b.com = wantedCom;
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderData& c = *b.children[i];
      Vec3 origin = c.localPosition + c.localRotation * (c.builtScale * c.builtShape.center) - b.com;
      b.compound->updateChildTransform(static_cast<int>(i), btTransform(ToBt(c.localRotation), ToBt(origin)), false);
    }
    if (!b.children.empty()) b.compound->recalculateLocalAabb();
    ChooseBodyShape(b);
    btTransform t = b.ObjectToBody(objPos, objRot);
    body.setCenterOfMassTransform(t);
    body.setInterpolationWorldTransform(t);
  }
  if (r.collisionDetectionMode != b.appliedCcd || massChanged || comChanged) {
    b.appliedCcd = r.collisionDetectionMode;
    if (r.collisionDetectionMode == CollisionDetectionMode::Continuous && !b.children.empty()) {
      btVector3 lo, hi;
      b.compound->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 extent = hi - lo;
      b.sweepCentre = (lo + hi) * 0.5f;
      b.sweepRadius = std::max(0.01f, 0.4f * std::min({extent.x(), extent.y(), extent.z()}));
    } else {
      b.sweepRadius = 0.0f;
    }
  }
}

void PhysicsWorld::Impl::SyncIn(float dt) {
  // Fields that change a collider's build (trigger flag, shape) are noticed here and rebuilt below.
  for (ColliderData* c : colliders) {
    if (c->dirty) continue;
    bool trigger = c->component->isTrigger;
    if (trigger != c->builtTrigger || !(c->component->shape() == c->builtShape)) {
      c->dirty = true;
      structureDirty = true;
    }
  }
  Resolve();

  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    ApplyBodyFields(b);
    Transform& t = b.component->transform();
    btRigidBody& body = *b.body;
    if (b.appliedKinematic) {
      // Kinematic bodies follow their Transform (or their move target) every step, parents included.
      Vec3 p = b.hasMovePosition ? b.movePosition : t.position();
      Quat q = b.hasMoveRotation ? b.moveRotation : t.rotation();
      btTransform target = b.ObjectToBody(p, q);
      body.setInterpolationWorldTransform(body.getWorldTransform());
      body.setWorldTransform(target);
      if (b.hasMovePosition || b.hasMoveRotation) {
        t.SetPositionAndRotation(p, q);
      }
      b.writtenPosition = t.localPosition();
      b.writtenRotation = t.localRotation();
    } else {
      if (!SamePose(t.localPosition(), t.localRotation(), b.writtenPosition, b.writtenRotation)) {
        btTransform moved = b.ObjectToBody(t.position(), t.rotation());
        body.setCenterOfMassTransform(moved);
        body.setInterpolationWorldTransform(moved);
        body.activate(true);
        b.writtenPosition = t.localPosition();
        b.writtenRotation = t.localRotation();
      }
      if (b.hasMovePosition || b.hasMoveRotation) {
        Vec3 p;
        Quat q;
        b.BodyToObject(p, q);
        if (b.hasMovePosition) p = b.movePosition;
        if (b.hasMoveRotation) q = glm::normalize(b.moveRotation);
        btTransform moved = b.ObjectToBody(p, q);
        body.setCenterOfMassTransform(moved);
        body.setInterpolationWorldTransform(moved);
        body.activate(true);
      }
    }
    b.hasMovePosition = b.hasMoveRotation = false;

    // Colliders of the body that code moved relative to it (a leaning body panel) follow.
    bool shapesMoved = false;
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderData& c = *b.children[i];
      Vec3 lp;
      Quat lq;
      RelativePose(t, c.component->transform(), lp, lq);
      if (lp == c.localPosition && lq == c.localRotation) continue;
      c.localPosition = lp;
      c.localRotation = lq;
      Vec3 origin = lp + lq * (c.builtScale * c.builtShape.center) - b.com;
      b.compound->updateChildTransform(static_cast<int>(i), btTransform(ToBt(lq), ToBt(origin)), false);
      shapesMoved = true;
    }
    if (shapesMoved) {
      b.compound->recalculateLocalAabb();
      ChooseBodyShape(b);
    }
    b.wheels.clear();
  }

  // Wheels join their body each step (creation order), then learn where they sit on it and what they carry.
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider* w = wheels[i];
    Rigidbody* rb = wheelBodies[i].get();
    w->BeginStep(nullptr, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    if (!rb || !rb->data_ || !rb->data_->inWorld) continue;
    rb->data_->wheels.push_back(w);
  }
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    size_t n = b.wheels.size();
    if (n == 0) continue;
    if (b.body->getActivationState() != DISABLE_DEACTIVATION) b.body->setActivationState(DISABLE_DEACTIVATION);
    Transform& t = b.component->transform();
    float total = b.appliedKinematic ? 0.0f : b.component->mass;
    // Two wheels (a bike) share the weight by the lever rule: each carries in proportion to how near the
    // centre of mass it is along the body. Any other count shares it equally.
    float frontShare = total / static_cast<float>(n);
    if (n == 2) {
      Vec3 p0, p1;
      Quat q;
      RelativePose(t, b.wheels[0]->transform(), p0, q);
      RelativePose(t, b.wheels[1]->transform(), p1, q);
      if (std::fabs(p0.z - p1.z) > 1e-3f) frontShare = std::clamp(total * (b.com.z - p1.z) / (p0.z - p1.z), 0.0f, total);
    }
    for (size_t i = 0; i < n; ++i) {
      Vec3 lp;
      Quat lq;
      RelativePose(t, b.wheels[i]->transform(), lp, lq);
      float share = n == 2 ? (i == 0 ? frontShare : total - frontShare) : total / static_cast<float>(n);
      b.wheels[i]->BeginStep(b.component, lp, lq, share);
    }
  }

  // Static colliders that code moved, and triggers riding on bodies.
  for (ColliderData* c : colliders) {
    if (!c->object) continue;
    Vec3 p;
    Quat q;
    if (c->body) {
      Vec3 bp;
      Quat bq;
      c->body->BodyToObject(bp, bq);
      q = bq * c->localRotation;
      p = bp + bq * c->localPosition;
    } else {
      Transform& t = c->component->transform();
      p = t.position();
      q = t.rotation();
      if (p == c->lastPosition && q == c->lastRotation) continue;
    }
    c->lastPosition = p;
    c->lastRotation = q;
    c->object->setWorldTransform(btTransform(ToBt(q), ToBt(p + q * (c->builtScale * c->builtShape.center))));
    world.updateSingleAabb(c->object.get());
  }
  (void)dt;
}

void PhysicsWorld::Impl::PreSubstep(float h) {
  using namespace RigidbodyConstraints;
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    // A carried body's drag is taken off its group's motion as a whole (bullet_flight.cpp).
    if (b.appliedKinematic || !b.inWorld || b.carried) continue;
    btRigidBody& body = *b.body;
    Rigidbody& r = *b.component;
    btVector3 v = body.getLinearVelocity() * (1.0f / (1.0f + h * std::max(0.0f, r.drag)));
    btVector3 w = body.getAngularVelocity() * (1.0f / (1.0f + h * std::max(0.0f, r.angularDrag)));
    int c = b.appliedConstraints;
    if (c & FreezePosition) v *= body.getLinearFactor();
    if (c & FreezeRotation) {
      btMatrix3x3 basis = body.getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * w;
      if (c & FreezeRotationX) local.setX(0);
      if (c & FreezeRotationY) local.setY(0);
      if (c & FreezeRotationZ) local.setZ(0);
      w = basis * local;
    }
    float limit = std::max(0.0f, r.maxAngularVelocity);
    if (w.length2() > limit * limit) w *= limit / w.length();
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
  }
}

namespace {

// m beyond a sweep sphere's radius that the broadphase query around its path reaches.
constexpr float kSweepPad = 0.1f;

// The nearest solid thing a sphere sweep runs into, leaving out the moving body itself, triggers, and what
// it only grazes or moves away from (resting contact is the solver's business).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self, btOverlappingPairCache* pairs)
      : ClosestConvexResultCallback(from, to), me(self), cache(pairs), motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == me || !other->hasContactResponse()) return false;
    return cache->needsBroadphaseCollision(proxy, const_cast<btCollisionObject*>(me)->getBroadphaseHandle());
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) >= 0.0f || r.m_hitFraction <= 0.0f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const btCollisionObject* me;
  btOverlappingPairCache* cache;
  btVector3 motion;
};

// Marks each pending sweep whose path box meets the broadphase box of something the sweep could hit
// (SweepCallback's own test). Bullet's sweep visits only what its path meets in the broadphase, so a sweep
// left unmarked would find nothing.
struct NearbyCallback : btBroadphaseAabbCallback {
  NearbyCallback(std::vector<PhysicsWorld::Impl::PendingSweep>& s, btOverlappingPairCache* pairs) : sweeps(s), cache(pairs) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!other->hasContactResponse()) return true;
    const btDbvtVolume& box = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    for (PhysicsWorld::Impl::PendingSweep& s : sweeps) {
      if (s.nearSomething || other == s.body->body.get()) continue;
      if (!Intersect(box, btDbvtVolume::FromMM(s.lo, s.hi))) continue;
      s.nearSomething = cache->needsBroadphaseCollision(p, s.body->body->getBroadphaseHandle());
    }
    return true;
  }
  std::vector<PhysicsWorld::Impl::PendingSweep>& sweeps;
  btOverlappingPairCache* cache;
};

}  // namespace

// Bullet sweeps only convex bodies between steps; ours are compounds, so fast ones are swept here: a body
// that passed through something is put back where it met it, and stops moving into it. One broadphase
// query over all the paths first: a thrown rider's limbs in the air all sweep, and mostly past nothing.
void PhysicsWorld::Impl::SweepFastBodies() {
  sweeps.clear();
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    // A carried group moved clear of everything.
    if (b.appliedCcd != CollisionDetectionMode::Continuous || b.appliedKinematic || !b.inWorld || b.carried) continue;
    btRigidBody& body = *b.body;
    // The sphere sits inside the shapes (not at the centre of mass, which may be low or outside them).
    btVector3 start = b.stepStart * b.sweepCentre;
    btVector3 end = body.getCenterOfMassTransform() * b.sweepCentre;
    btVector3 motion = end - start;
    if (b.sweepRadius <= 0.0f || motion.length2() < b.sweepRadius * b.sweepRadius) continue;
    // Wider than the sphere and its margin, so the box holds everything Bullet's sweep would visit.
    btVector3 reach(b.sweepRadius + kSweepPad, b.sweepRadius + kSweepPad, b.sweepRadius + kSweepPad);
    btVector3 lo = start, hi = start;
    lo.setMin(end);
    hi.setMax(end);
    sweeps.push_back({&b, start, end, lo - reach, hi + reach, false});
  }
  if (sweeps.empty()) return;
  btVector3 lo = sweeps.front().lo, hi = sweeps.front().hi;
  for (const PendingSweep& s : sweeps) {
    lo.setMin(s.lo);
    hi.setMax(s.hi);
  }
  NearbyCallback nearby(sweeps, world.getPairCache());
  broadphase.aabbTest(lo, hi, nearby);

  for (const PendingSweep& s : sweeps) {
    if (!s.nearSomething) continue;
    BodyData& b = *s.body;
    btRigidBody& body = *b.body;
    btVector3 start = s.start, end = s.end, motion = end - start;
    btSphereShape probe(b.sweepRadius);
    SweepCallback hit(start, end, &body, world.getPairCache());
    world.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), start),
                          btTransform(btQuaternion::getIdentity(), end), hit);
    if (!hit.hasHit() || hit.m_closestHitFraction >= 1.0f) continue;
    btVector3 n = hit.m_hitNormalWorld.normalized();
    btTransform t = body.getCenterOfMassTransform();
    t.setOrigin(t.getOrigin() - motion * (1.0f - std::max(0.0f, hit.m_closestHitFraction - 0.01f)));
    body.setCenterOfMassTransform(t);
    btVector3 v = body.getLinearVelocity();
    float into = v.dot(n);
    if (into < 0.0f) body.setLinearVelocity(v - n * into);
  }
}

// Jointed: in a group as last found (a parked group's joints are out of Bullet's world, not parted).
bool PhysicsWorld::Impl::InPoseMemo(const BodyData& b) {
  return b.flightGroup >= 0 && b.component->transform().parent();
}

void PhysicsWorld::Impl::BeginPosePass() {
  // The same bodies as last pass, mostly: the lists are made again only when they are not.
  size_t n = 0;
  bool same = true;
  for (BodyData* b : bodies)
    if (InPoseMemo(*b)) {
      same = same && n < memoBodies.size() && memoBodies[n] == b;
      ++n;
    }
  if (!same || n != memoBodies.size()) {
    memoCovered.clear();
    memoBodies.clear();
    for (BodyData* b : bodies)
      if (InPoseMemo(*b)) {
        memoCovered.push_back(&b->component->transform());
        memoBodies.push_back(b);
      }
  }
  poseMemo.BeginPass(memoCovered);
  // The lists stand for the rest of this step unless a joint or body comes or goes, or the groups they
  // were taken from were out of date.
  poseListsAt = groupsFound == jointsVersion ? jointsVersion : ~0u;
}

// Within a step nothing reparents a transform, so the step's start pass left the memo's layout standing;
// only what changed the jointed groups since makes the lists be taken again.
void PhysicsWorld::Impl::NextPosePass() {
  if (poseListsAt == jointsVersion && groupsFound == jointsVersion)
    poseMemo.NextPass();
  else
    BeginPosePass();
}

// A limb carried with the limb it hangs from (bullet_flight.cpp) keeps its pose relative to it, so its
// local pose, as last written, still holds; unless code moved it since (WrittenPoseHolds).
bool PhysicsWorld::Impl::CarriedWithLimbAbove(const BodyData& b, size_t covered) const {
  if (!b.carried) return false;
  int above = poseMemo.CoveredAbove(covered);
  if (above < 0) return false;
  const BodyData& limb = *memoBodies[static_cast<size_t>(above)];
  return limb.carried && limb.carrier == b.carrier;
}

void PhysicsWorld::Impl::SyncOut() {
  NextPosePass();
  size_t covered = 0;  // the memo's index of the next body it covers
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    bool inMemo = InPoseMemo(b);
    int slot = inMemo ? poseMemo.SlotOf(covered++) : -1;
    if (b.appliedKinematic || !b.inWorld) continue;
    Vec3 p;
    Quat q;
    if (b.carried) {
      // Where carrying put it: nothing else moves a carried body within the step.
      q = ToGlm(b.carriedRotation);
      p = ToGlm(b.carriedPose.getOrigin()) - q * b.com;
    } else {
      b.BodyToObject(p, q);
    }
    Transform& t = b.component->transform();
    // Its written pose holds here: ReadChanges took in any move by code, and within the step nothing but
    // this pass writes a limb's Transform.
    if (inMemo && CarriedWithLimbAbove(b, covered - 1)) {
      b.component->RecordStepEnd(p, q);
      continue;
    }
    if (inMemo) {
      // A ragdoll's limb under limbs written just before it: their world poses are composed once.
      const physics_detail::WorldPoseMemo::Pose& parent = poseMemo.Of(poseMemo.ParentOf(slot));
      Quat undo = glm::inverse(parent.rotation);
      auto safe = [](float s) { return s == 0.0f ? 1.0f : s; };
      Vec3 scale(safe(parent.scale.x), safe(parent.scale.y), safe(parent.scale.z));
      t.setLocalPosition(undo * (p - parent.position) / scale);
      t.setLocalRotation(undo * q);
      poseMemo.Moved(slot);
    } else {
      t.SetPositionAndRotation(p, q);
      if (!poseMemo.empty())
        if (int above = poseMemo.Find(t); above >= 0) poseMemo.Moved(above);
    }
    b.writtenPosition = t.localPosition();
    b.writtenRotation = t.localRotation();
    b.component->RecordStepEnd(p, q);
  }
}

}  // namespace engine
