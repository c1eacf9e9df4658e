// The physics step in named phases: resolve structure, read what code changed, simulate (wheels before each
// simulation step), write poses back, collect contacts. Contacts are delivered later, by DeliverContacts.
#include "platform/bullet/bullet_world.h"

#include <algorithm>
#include <fstream>
#include <sstream>


namespace engine {

using physics_detail::BodyData;
using physics_detail::ColliderData;
using physics_detail::OwnerKind;

namespace {

// Broadphase groups: which kinds of world object can meet at all (the layer matrix comes on top).
constexpr int kStatic = 1, kDynamic = 2, kKinematic = 4, kTrigger = 8, kAttachedTrigger = 16;
constexpr int kMaskStatic = kDynamic | kAttachedTrigger;
constexpr int kMaskDynamic = kStatic | kDynamic | kKinematic | kTrigger | kAttachedTrigger;
constexpr int kMaskKinematic = kDynamic | kTrigger | kAttachedTrigger;
constexpr int kMaskTrigger = kDynamic | kKinematic | kAttachedTrigger;
constexpr int kMaskAttachedTrigger = kStatic | kDynamic | kKinematic | kTrigger | kAttachedTrigger;
// The wheels of a body share its bump stops: a few passes let a two-wheel landing settle on both.
constexpr int kBumpStopPasses = 4;

const BodyData* OwnerBody(const btCollisionObject* o) {
  if (o->getUserIndex2() == static_cast<int>(OwnerKind::Body)) return static_cast<const BodyData*>(o->getUserPointer());
  if (o->getUserIndex2() == static_cast<int>(OwnerKind::Collider))
    return static_cast<const ColliderData*>(o->getUserPointer())->body;
  return nullptr;
}

bool SamePose(const Vec3& a, const Quat& q, const Vec3& b, const Quat& r) { return a == b && q == r; }

// The pose of `child` in the space of `root` (child must be below root, or root itself).
void RelativePose(const Transform& root, const Transform& child, Vec3& position, Quat& rotation) {
  position = Vec3(0.0f);
  rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Transform* t = &child; t && t != &root; t = t->parent()) {
    position = t->localPosition() + t->localRotation() * (t->localScale() * position);
    rotation = t->localRotation() * rotation;
  }
}

}  // namespace

namespace physics_detail {

btTransform BodyData::ObjectToBody(const Vec3& position, const Quat& rotation) const {
  return btTransform(ToBt(rotation), ToBt(position + rotation * com));
}

void BodyData::BodyToObject(Vec3& position, Quat& rotation) const {
  const btTransform& t = body->getCenterOfMassTransform();
  rotation = glm::normalize(ToGlm(t.getRotation()));
  position = ToGlm(t.getOrigin()) - rotation * com;
}

}  // namespace physics_detail

// ---- world ------------------------------------------------------------------------------------------------

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  int la = oa->getUserIndex() & 31, lb = ob->getUserIndex() & 31;
  if (!(impl->matrix[static_cast<size_t>(la)] & (1u << lb))) return false;
  const BodyData* ba = OwnerBody(oa);
  return !ba || ba != OwnerBody(ob);
}

PhysicsWorld::Impl::Impl() {
  filter.impl = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
  matrix.fill(0xFFFFFFFFu);
  bodies.reserve(64);
  colliders.reserve(256);
  current.reserve(64);
  previous.reserve(64);
  events.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& c : colliderStore) RemoveStandalone(*c);
  for (BodyData* b : bodies) RemoveBodyFromWorld(*b);
}

BodyData* PhysicsWorld::Impl::BodyOf(const btCollisionObject* o) const {
  return const_cast<BodyData*>(OwnerBody(o));
}

ColliderData* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex2() == static_cast<int>(OwnerKind::Collider)) return static_cast<ColliderData*>(o->getUserPointer());
  if (o->getUserIndex2() != static_cast<int>(OwnerKind::Body)) return nullptr;
  auto* b = static_cast<BodyData*>(o->getUserPointer());
  if (b->children.empty()) return nullptr;
  if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[static_cast<size_t>(childIndex)];
  return b->children.front();
}

// ---- structure -------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::RemoveStandalone(ColliderData& c) {
  if (c.object) {
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }
}

void PhysicsWorld::Impl::BuildStandalone(ColliderData& c) {
  Collider& comp = *c.component;
  Transform& t = comp.transform();
  BuildShape(c, comp.shape(), t.lossyScale(), false);
  c.builtTrigger = comp.isTrigger;
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.lastPosition = t.position();
  c.lastRotation = t.rotation();
  Vec3 offset = c.lastRotation * (c.builtScale * c.builtShape.center);
  c.object->setWorldTransform(btTransform(ToBt(c.lastRotation), ToBt(c.lastPosition + offset)));
  c.object->setFriction(comp.friction);
  c.object->setRestitution(comp.bounciness);
  c.object->setUserPointer(&c);
  c.object->setUserIndex(comp.gameObject().layer());
  c.object->setUserIndex2(static_cast<int>(OwnerKind::Collider));
  int flags = 0;
  int group = kStatic, mask = kMaskStatic;
  if (c.builtTrigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = c.body ? kAttachedTrigger : kTrigger;
    mask = c.body ? kMaskAttachedTrigger : kMaskTrigger;
  }
  if (c.body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else flags |= btCollisionObject::CF_STATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  c.objectGroup = group;
  world.addCollisionObject(c.object.get(), group, mask);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyData& b) {
  if (b.inWorld) {
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyData& b) {
  if (b.inWorld) return;
  bool kinematic = b.appliedKinematic;
  world.addRigidBody(b.body.get(), kinematic ? kKinematic : kDynamic, kinematic ? kMaskKinematic : kMaskDynamic);
  // Bullet gives every added body the world's gravity; a body without gravity keeps none.
  if (!b.appliedGravity) b.body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void PhysicsWorld::Impl::RebuildBody(BodyData& b) {
  Rigidbody& r = *b.component;
  RemoveBodyFromWorld(b);
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderData* x, const ColliderData* y) { return x->component->serial() < y->component->serial(); });
  b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));

  // Mass shares by volume; the centroid is the automatic centre of mass, the inertia is taken about it.
  float totalVolume = 0.0f;
  Vec3 centroid(0.0f);
  std::vector<float> volumes;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderData& c = *b.children[i];
    Transform& t = c.component->transform();
    RelativePose(r.transform(), t, c.localPosition, c.localRotation);
    bool convex = !r.isKinematic;
    BuildShape(c, c.component->shape(), t.lossyScale(), convex);
    c.builtTrigger = false;
    c.childIndex = static_cast<int>(i);
    float v = ShapeVolume(c.builtShape, c.builtScale);
    volumes.push_back(v);
    totalVolume += v;
    centroid += v * (c.localPosition + c.localRotation * (c.builtScale * c.builtShape.center));
  }
  b.autoCom = totalVolume > 0.0f ? centroid / totalVolume : Vec3(0.0f);
  b.com = r.automaticCenterOfMass ? b.autoCom : r.centerOfMass;

  Vec3 inertia(0.0f);
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderData& c = *b.children[i];
    float m = r.mass * volumes[i] / totalVolume;
    btVector3 local;
    c.shape->calculateLocalInertia(m, local);
    // Child axes to body axes: the diagonal of R diag(I) R^T.
    glm::mat3 rot = glm::mat3_cast(c.localRotation);
    Vec3 li = ToGlm(local);
    for (int axis = 0; axis < 3; ++axis)
      for (int k = 0; k < 3; ++k) inertia[axis] += rot[k][axis] * rot[k][axis] * li[k];
    Vec3 d = c.localPosition + c.localRotation * (c.builtScale * c.builtShape.center) - b.autoCom;
    inertia += m * Vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y);
    Vec3 origin = c.localPosition + c.localRotation * (c.builtScale * c.builtShape.center) - b.com;
    b.compound->addChildShape(btTransform(ToBt(c.localRotation), ToBt(origin)), c.shape.get());
  }
  if (b.children.empty()) inertia = Vec3(0.1f * r.mass);
  b.computedInertia = glm::max(inertia, Vec3(1e-4f));

  btCollisionShape* shape = b.children.empty() ? static_cast<btCollisionShape*>(&b.emptyShape) : b.compound.get();
  b.body->setCollisionShape(shape);
  if (!b.children.empty()) {
    b.body->setFriction(b.children.front()->component->friction);
    b.body->setRestitution(b.children.front()->component->bounciness);
  }
  b.layer = r.gameObject().layer();
  b.body->setUserIndex(b.layer);
  b.appliedMass = -1.0f;  // force ApplyBodyFields to set everything
  b.appliedConstraints = -1;
  b.appliedInertia = Vec3(-1.0f);
  b.structureDirty = false;
  ApplyBodyFields(b);
  AddBodyToWorld(b);
}

void PhysicsWorld::Impl::Resolve() {
  if (!structureDirty) return;
  structureDirty = false;
  for (ColliderData* c : colliders) {
    if (!c->dirty) continue;
    c->dirty = false;
    RemoveStandalone(*c);
    if (c->body) {
      auto& kids = c->body->children;
      auto it = std::find(kids.begin(), kids.end(), c);
      if (it != kids.end()) {
        // Out of the world before its shapes change; RebuildBody below puts it back.
        RemoveBodyFromWorld(*c->body);
        c->body->body->setCollisionShape(&c->body->emptyShape);
        kids.erase(it);
        c->body->structureDirty = true;
      }
    }
    c->body = nullptr;
    c->childIndex = -1;
    Rigidbody* rb = c->component->GetComponentInParent<Rigidbody>();
    BodyData* b = nullptr;
    if (rb && rb->data_ && std::find(bodies.begin(), bodies.end(), rb->data_.get()) != bodies.end()) b = rb->data_.get();
    c->body = b;
    if (b && !c->component->isTrigger) {
      b->children.push_back(c);
      b->structureDirty = true;
    } else {
      if (b) RelativePose(b->component->transform(), c->component->transform(), c->localPosition, c->localRotation);
      BuildStandalone(*c);
    }
  }
  for (BodyData* b : bodies)
    if (b->structureDirty) RebuildBody(*b);
}

// ---- per step --------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyBodyFields(BodyData& b) {
  Rigidbody& r = *b.component;
  btRigidBody& body = *b.body;
  Vec3 wantedInertia = r.inertiaTensor == Vec3(0.0f) ? b.computedInertia : r.inertiaTensor;
  bool massChanged = r.mass != b.appliedMass || r.isKinematic != b.appliedKinematic || wantedInertia != b.appliedInertia;
  if (massChanged) {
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
    if (shapesMoved) b.compound->recalculateLocalAabb();
    b.wheels.clear();
  }

  // Wheels find their body each step (creation order), then learn where they sit on it and what they carry.
  for (WheelCollider* w : wheels) {
    Rigidbody* rb = w->GetComponentInParent<Rigidbody>();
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
    if (b.appliedKinematic || !b.inWorld) continue;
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

}  // namespace

// Bullet sweeps only convex bodies between steps; ours are compounds, so fast ones are swept here: a body
// that passed through something is put back where it met it, and stops moving into it.
void PhysicsWorld::Impl::SweepFastBodies() {
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    if (b.appliedCcd != CollisionDetectionMode::Continuous || b.appliedKinematic || !b.inWorld) continue;
    btRigidBody& body = *b.body;
    // The sphere sits inside the shapes (not at the centre of mass, which may be low or outside them).
    btVector3 start = b.stepStart * b.sweepCentre;
    btVector3 end = body.getCenterOfMassTransform() * b.sweepCentre;
    btVector3 motion = end - start;
    if (b.sweepRadius <= 0.0f || motion.length2() < b.sweepRadius * b.sweepRadius) continue;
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

void PhysicsWorld::Impl::SyncOut() {
  for (BodyData* bp : bodies) {
    BodyData& b = *bp;
    if (b.appliedKinematic || !b.inWorld) continue;
    Vec3 p;
    Quat q;
    b.BodyToObject(p, q);
    Transform& t = b.component->transform();
    t.SetPositionAndRotation(p, q);
    b.writtenPosition = t.localPosition();
    b.writtenRotation = t.localRotation();
  }
}

// ---- PhysicsWorld ----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
  Engine& engine = Engine::current();
  if (PhysicsWorld* existing = engine.subsystem<PhysicsWorld>()) return *existing;
  auto made = std::make_unique<PhysicsWorld>();
  made->LoadSettings(engine.options().assetDir + "/settings/physics.json");
  return engine.AddSubsystem(std::move(made));
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& w = *impl_;
  stepping_ = true;
  w.SyncIn(dt);
  float h = dt / static_cast<float>(substeps_);
  w.substepTime = h;
  for (int i = 0; i < substeps_; ++i) {
    w.PreSubstep(h);
    for (WheelCollider* wheel : w.wheels) wheel->Suspend(*this, h);
    for (WheelCollider* wheel : w.wheels) wheel->ApplySuspension();
    for (int pass = 0; pass < kBumpStopPasses; ++pass)
      for (WheelCollider* wheel : w.wheels) wheel->BumpStop();
    for (WheelCollider* wheel : w.wheels) wheel->Grip(h);
    for (BodyData* b : w.bodies) {
      if (b->appliedKinematic || !b->inWorld) continue;
      if (!b->pendingForce.isZero()) b->body->applyCentralForce(b->pendingForce);
      if (!b->pendingTorque.isZero()) b->body->applyTorque(b->pendingTorque);
    }
    for (BodyData* b : w.bodies) b->stepStart = b->body->getCenterOfMassTransform();
    w.world.stepSimulation(h, 0, h);
    w.SweepFastBodies();
  }
  for (BodyData* b : w.bodies) {
    b->pendingForce.setZero();
    b->pendingTorque.setZero();
  }
  w.SyncOut();
  w.CollectContacts();
  stepping_ = false;
}

void PhysicsWorld::DeliverContacts() { impl_->Deliver(); }

Vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(ToBt(g));
  for (BodyData* b : impl_->bodies)
    if (b->appliedGravity && !b->appliedKinematic) b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = impl_->matrix;
  if (ignore) {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  } else {
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->matrix[static_cast<size_t>(a)] & (1u << b)) != 0;
}

int PhysicsWorld::CollisionMask(int layer) const {
  if (layer < 0 || layer > 31) return 0;
  return static_cast<int>(impl_->matrix[static_cast<size_t>(layer)]);
}

void PhysicsWorld::LoadSettings(const std::string& file) {
  std::ifstream in(file);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  Json j = Json::parse(text.str(), nullptr, false);
  if (!j.is_object()) {
    Log("physics: " + file + " is not a JSON object; using the defaults");
    return;
  }
  if (auto g = j.find("gravity"); g != j.end()) {
    if (g->is_array() && g->size() == 3 && (*g)[0].is_number() && (*g)[1].is_number() && (*g)[2].is_number())
      setGravity(Vec3((*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()));
    else
      Log("physics: " + file + ": 'gravity' must be three numbers");
  }
  auto layerOf = [&](const Json& v) -> int {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) return layers::NameToLayer(v.get<std::string>());
    return -1;
  };
  if (auto pairs = j.find("ignoreLayerCollisions"); pairs != j.end() && pairs->is_array()) {
    for (const Json& pair : *pairs) {
      int a = pair.is_array() && pair.size() == 2 ? layerOf(pair[0]) : -1;
      int b = pair.is_array() && pair.size() == 2 ? layerOf(pair[1]) : -1;
      if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log("physics: " + file + ": cannot read the layer pair " + pair.dump());
        continue;
      }
      IgnoreLayerCollision(a, b, true);
    }
  }
}

// ---- registration ----------------------------------------------------------------------------------------

void PhysicsWorld::Enable(Rigidbody& r) {
  Impl& w = *impl_;
  BodyData& b = *r.data_;
  if (std::find(w.bodies.begin(), w.bodies.end(), &b) != w.bodies.end()) return;
  Transform& t = r.transform();
  btTransform pose = b.ObjectToBody(t.position(), t.rotation());
  b.body->setCenterOfMassTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.writtenPosition = t.localPosition();
  b.writtenRotation = t.localRotation();
  b.structureDirty = true;
  w.bodies.push_back(&b);
  for (Collider* c : r.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->data_) c->data_->dirty = true;
  w.structureDirty = true;
}

void PhysicsWorld::Disable(Rigidbody& r) {
  Impl& w = *impl_;
  BodyData* b = r.data_.get();
  auto it = std::find(w.bodies.begin(), w.bodies.end(), b);
  if (it == w.bodies.end()) return;
  w.RemoveBodyFromWorld(*b);
  w.bodies.erase(it);
  for (ColliderData* c : w.colliders) {
    if (c->body != b) continue;
    w.RemoveStandalone(*c);
    c->body = nullptr;
    c->childIndex = -1;
    c->dirty = true;
  }
  b->children.clear();
  b->body->setCollisionShape(&b->emptyShape);
  b->compound.reset();
  w.structureDirty = true;
}

void PhysicsWorld::Enable(Collider& c) {
  Impl& w = *impl_;
  if (c.data_) return;
  auto data = std::make_unique<ColliderData>();
  data->component = &c;
  data->dirty = true;
  c.data_ = data.get();
  w.colliders.push_back(data.get());
  w.colliderStore.push_back(std::move(data));
  w.structureDirty = true;
}

void PhysicsWorld::Disable(Collider& c) {
  Impl& w = *impl_;
  ColliderData* d = c.data_;
  if (!d) return;
  w.RemoveStandalone(*d);
  if (d->body) {
    auto& kids = d->body->children;
    auto it = std::find(kids.begin(), kids.end(), d);
    if (it != kids.end()) {
      kids.erase(it);
      d->body->structureDirty = true;
      // The compound still points at the shape this collider owns: take it out now, rebuild later.
      d->body->body->setCollisionShape(&d->body->emptyShape);
      if (d->body->inWorld) {
        w.RemoveBodyFromWorld(*d->body);
      }
    }
  }
  w.colliders.erase(std::find(w.colliders.begin(), w.colliders.end(), d));
  auto owned = std::find_if(w.colliderStore.begin(), w.colliderStore.end(), [d](const auto& p) { return p.get() == d; });
  w.colliderStore.erase(owned);
  c.data_ = nullptr;
  w.structureDirty = true;
}

void PhysicsWorld::Enable(WheelCollider& wheel) {
  auto& list = impl_->wheels;
  if (std::find(list.begin(), list.end(), &wheel) == list.end()) list.push_back(&wheel);
}

void PhysicsWorld::Disable(WheelCollider& wheel) {
  auto& list = impl_->wheels;
  list.erase(std::remove(list.begin(), list.end(), &wheel), list.end());
}

}  // namespace engine
