// Structure: colliders attached to bodies as compounds (or standing alone), shapes, mass and inertia, and
// bodies in and out of the Bullet world. Rebuilt only when something changed.
#include "platform/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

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
  // Resting, static colliders are left out of the per-step bounds update.
  if (!c.body) c.object->setActivationState(ISLAND_SLEEPING);
  world.addCollisionObject(c.object.get(), group, mask);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyData& b) {
  LetGo(b);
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
  // The object stays where it is while its centre of mass moves: a body first built with colliders off its
  // origin would otherwise jump by the offset.
  Vec3 keptPosition;
  Quat keptRotation;
  b.BodyToObject(keptPosition, keptRotation);
  b.autoCom = totalVolume > 0.0f ? centroid / totalVolume : Vec3(0.0f);
  b.com = r.automaticCenterOfMass ? b.autoCom : r.centerOfMass;
  btTransform kept = b.ObjectToBody(keptPosition, keptRotation);
  b.body->setCenterOfMassTransform(kept);
  b.body->setInterpolationWorldTransform(kept);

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

  ChooseBodyShape(b);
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

// A body of one convex collider centred on its centre of mass, unturned (each limb of a ragdoll), collides
// as that shape alone: through a compound every contact pays for a child lookup and a second algorithm.
void PhysicsWorld::Impl::ChooseBodyShape(BodyData& b) {
  btCollisionShape* wanted = b.children.empty() ? static_cast<btCollisionShape*>(&b.emptyShape) : b.compound.get();
  if (b.children.size() == 1 && b.compound->getNumChildShapes() == 1) {
    const btTransform& child = b.compound->getChildTransform(0);
    btCollisionShape* only = b.compound->getChildShape(0);
    btQuaternion q = child.getRotation();
    bool centred = child.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.getW()) - 1.0f) < 1e-6f;
    if (centred && only->isConvex()) wanted = only;
  }
  if (b.body->getCollisionShape() == wanted) return;
  // Bullet keeps the pair algorithms it chose for the old shape; out and back in drops them.
  bool wasIn = b.inWorld;
  RemoveBodyFromWorld(b);
  b.body->setCollisionShape(wanted);
  if (wasIn) AddBodyToWorld(b);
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
  wheelBodies.resize(wheels.size());
  for (size_t i = 0; i < wheels.size(); ++i) wheelBodies[i] = wheels[i]->GetComponentInParent<Rigidbody>();
}

}  // namespace engine
