// The physics world's Bullet side: its objects, settings, registration, and the parts of a step (the
// order of a step is physics_world.cpp's).
#include "platform/bullet/bullet_world.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/physics_backend.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

// Climbs from the child towards the root, putting what has been gathered so far through each
// parent's local pose. With the child at (1, 0, 0) under an unturned parent at (0, 2, 0) scaled by
// 2, the first turn gives (1, 0, 0) and the second (0, 2, 0) + 2 * (1, 0, 0) = (2, 2, 0). A child
// that is the root itself gives the identity.
void RelativePose(const Transform& root, const Transform& child, Vec3& position, Quat& rotation) {
  position = Vec3(0.0f);
  rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Transform* t = &child; t && t != &root; t = t->parent()) {
    position = t->localPosition() + t->localRotation() * (t->localScale() * position);
    rotation = t->localRotation() * rotation;
  }
}

// The centre of mass sits at com in the object's own axes, so only the position shifts and the
// rotation carries over. An unturned object at (0, 1, 0) with com (0, 0.5, 0) has its body at (0,
// 1.5, 0).
btTransform BodyData::ObjectToBody(const Vec3& position, const Quat& rotation) const {
  return btTransform(ToBt(rotation), ToBt(position + rotation * com));
}

void BodyData::BodyToObject(Vec3& position, Quat& rotation) const {
  const btTransform& t = body->getCenterOfMassTransform();
  // A carried body's turn is kept as a quaternion, good while code has not moved the body since; reading
  // one back from the matrix is most of the cost.
  rotation = carried && t == carriedPose ? ToGlm(carriedRotation) : glm::normalize(ToGlm(t.getRotation()));
  // The inverse of ObjectToBody; it needs the rotation found above, because com is turned by it
  // before being taken off.
  position = ToGlm(t.getOrigin()) - rotation * com;
}

}  // namespace physics_detail

// ---- world ------------------------------------------------------------------------------------------------

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // Each side's mask must admit the other's group. Static against dynamic passes (1 & 31 and 2 &
  // 18 are both non-zero); static against static fails (1 & 18 is 0).
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  // The mask keeps both the row index and the shift below within 0 to 31; a user index of -1 reads
  // as layer 31.
  int la = oa->getUserIndex() & 31, lb = ob->getUserIndex() & 31;
  if (!(impl->matrix[static_cast<size_t>(la)] & (1u << lb))) return false;
  const BodyData* ba = OwnerBody(oa);
  // Objects of one body never pair, so a trigger riding on a body does not meet that body's own
  // colliders. Two objects without a body may still pair.
  return !ba || ba != OwnerBody(ob);
}

PhysicsWorld::Impl::Impl() {
  filter.impl = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.getPairCache()->setInternalGhostPairCallback(&ghostPairs);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Static colliders keep their bounds until code moves them (SyncIn refreshes those); only what moves
  // under the simulation is re-bounded every step.
  world.setForceUpdateAllAabbs(false);
  // Every layer touches every other until IgnoreLayerCollision clears bits.
  matrix.fill(0xFFFFFFFFu);
  bodies.reserve(64);
  flightBodies.reserve(64);
  flight.reserve(64);
  flightGroups.reserve(64);
  flightOrder.reserve(64);
  flightStarts.reserve(16);
  memoCovered.reserve(64);
  memoBodies.reserve(64);
  colliders.reserve(256);
  current.reserve(64);
  previous.reserve(64);
  events.reserve(64);
}

// The world holds bare pointers, and colliderStore is destroyed before it, so everything is taken
// out first. Joints go before bodies because a constraint refers to the bodies it links.
PhysicsWorld::Impl::~Impl() {
  for (BodyData* b : bodies) PartJointsOf(*this, b->body.get());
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
  // The index counts compound children, in the same order as children. A body colliding as its
  // lone convex shape has no compound index to give, and falls through to the first child, which
  // is the right one there.
  if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[static_cast<size_t>(childIndex)];
  return b->children.front();
}

// ---- PhysicsWorld ----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---- The parts of a step, in the order physics_world.cpp calls them ------------------------------------

namespace physics_backend {

void ReadChanges(World& w, float dt) { w.SyncIn(dt); }
void SetSubstepTime(World& w, float h) { w.substepTime = h; }
void DampAndFreeze(World& w, float h) { w.PreSubstep(h); }
const std::vector<WheelCollider*>& Wheels(const World& w) { return w.wheels; }

// Bullet clears a body's forces at the end of stepSimulation, so the pending sums are applied anew
// before each simulation step and stay until ClearAddedForces.
void ApplyAddedForces(World& w) {
  for (BodyData* b : w.bodies) {
    if (b->appliedKinematic || !b->inWorld) continue;
    if (!b->pendingForce.isZero()) b->body->applyCentralForce(b->pendingForce);
    if (!b->pendingTorque.isZero()) b->body->applyTorque(b->pendingTorque);
  }
}

void StepWorld(World& w, float h) {
  // A carried body is not swept; one let go this step takes its step start then (bullet_flight.cpp).
  for (BodyData* b : w.bodies)
    if (!b->carried) b->stepStart = b->body->getCenterOfMassTransform();
  // Must come before Bullet's step, which leaves out the motion of the bodies carried here.
  w.CarryRigidFlights(h);
  // With zero as the substep limit Bullet advances by exactly h in one go, instead of saving up
  // time and cutting it into fixed steps of its own.
  w.world.stepSimulation(h, 0, h);
  w.HurryJointedBodiesToSleep(h);
}

void SweepFastBodies(World& w) { w.SweepFastBodies(); }

void ClearAddedForces(World& w) {
  for (BodyData* b : w.bodies) {
    b->pendingForce.setZero();
    b->pendingTorque.setZero();
  }
}

void RecordStepStart(World& w) {
  w.BeginPosePass();
  // Counts the memo's bodies met so far, which is how a body finds its slot. It has to advance for
  // each of them, on the shortcut below as well, or later bodies would read another limb's pose.
  size_t covered = 0;
  for (BodyData* b : w.bodies) {
    if (w.InPoseMemo(*b)) {
      const Rigidbody::StepPoses& last = b->component->stepPoses();
      if (last.valid && w.CarriedWithLimbAbove(*b, covered) && w.WrittenPoseHolds(*b)) {
        // Carried rigidly and not moved by code: it starts where the last step left it (only drawing
        // between steps reads this, so what it hangs from is not looked at again).
        b->component->RecordStepStart(last.toPosition, last.toRotation);
        ++covered;
        continue;
      }
      const physics_detail::WorldPoseMemo::Pose& p = w.poseMemo.Of(w.poseMemo.SlotOf(covered++));
      b->component->RecordStepStart(p.position, p.rotation);
    } else {
      b->component->RecordStepStart();
    }
  }
}

void WritePoses(World& w) {
  w.SyncOut();  // records the simulated bodies' poses itself
  // Kinematic bodies and those out of the world get their step end here, since SyncOut records
  // only the simulated ones.
  for (BodyData* b : w.bodies)
    if (b->appliedKinematic || !b->inWorld) b->component->RecordStepEnd();
}
void CompareContacts(World& w) { w.CollectContacts(); }
void DeliverContacts(World& w) { w.Deliver(); }

}  // namespace physics_backend

Vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(ToBt(g));
  // Bullet passes a new world gravity on only to active bodies it holds; this loop also reaches
  // those asleep or out of the world.
  for (BodyData* b : impl_->bodies)
    if (b->appliedGravity && !b->appliedKinematic) b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // Both rows change together: for layers 3 and 5, bit 5 of row 3 and bit 3 of row 5. The
  // broadphase filter reads just one of them, so an uneven matrix would make the answer depend on
  // the order of the pair.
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
  // A bit set, not a count: a layer that touches all 32 comes back as -1.
  return static_cast<int>(impl_->matrix[static_cast<size_t>(layer)]);
}

void PhysicsWorld::LoadSettings(const std::string& file) {
  std::ifstream in(file);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions turns malformed text into a discarded value, which the object check
  // below catches. A file that cannot be opened changes nothing and logs nothing.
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
      // A malformed entry becomes -1, like an unreadable layer, so the one range check below
      // rejects both; the remaining pairs are still read.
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
  // Enabling twice must not list the body twice. The body enters Bullet's world later, when
  // Resolve rebuilds it.
  if (std::find(w.bodies.begin(), w.bodies.end(), &b) != w.bodies.end()) return;
  Transform& t = r.transform();
  btTransform pose = b.ObjectToBody(t.position(), t.rotation());
  b.body->setCenterOfMassTransform(pose);
  // Bullet works out a kinematic body's velocity from this pose, so a stale one would look like a
  // sudden move.
  b.body->setInterpolationWorldTransform(pose);
  b.writtenPosition = t.localPosition();
  b.writtenRotation = t.localRotation();
  b.structureDirty = true;
  w.bodies.push_back(&b);
  ++w.jointsVersion;
  // Colliders below may now stand alone or belong to a body higher up; marked dirty, they look for
  // their nearest body again in Resolve.
  for (Collider* c : r.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->data_) c->data_->dirty = true;
  w.structureDirty = true;
}

void PhysicsWorld::Disable(Rigidbody& r) {
  r.stepPoses_.valid = false;  // enabled again, it starts from where it is then
  Impl& w = *impl_;
  BodyData* b = r.data_.get();
  auto it = std::find(w.bodies.begin(), w.bodies.end(), b);
  if (it == w.bodies.end()) return;
  PartJointsOf(w, b->body.get());
  w.RemoveBodyFromWorld(*b);
  w.bodies.erase(it);
  ++w.jointsVersion;
  // Goes through all colliders rather than children, because triggers that follow the body are not
  // among its children. Each is left dirty, so Resolve attaches it to another body above or builds
  // it standing alone.
  for (ColliderData* c : w.colliders) {
    if (c->body != b) continue;
    w.RemoveStandalone(*c);
    c->body = nullptr;
    c->childIndex = -1;
    c->dirty = true;
  }
  b->children.clear();
  // The body must stop pointing at the compound, or at a child's shape, before the compound is
  // freed.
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
  // The component keeps a bare pointer to a record that colliderStore owns; the record stays at
  // its address when the vector grows. A non-null data_ also means the collider is registered.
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
    // A trigger has a body but is no child of it, so it is not found here and the body needs no
    // rebuild.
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
  // Frees the record along with its shape, so it comes after the body and the world have let go of
  // both.
  w.colliderStore.erase(owned);
  c.data_ = nullptr;
  w.structureDirty = true;
}

void PhysicsWorld::Enable(WheelCollider& wheel) {
  auto& list = impl_->wheels;
  if (std::find(list.begin(), list.end(), &wheel) == list.end()) list.push_back(&wheel);
  // wheelBodies matches wheels by index, so a change to the list has Resolve look the bodies up
  // again.
  impl_->structureDirty = true;
}

void PhysicsWorld::Disable(WheelCollider& wheel) {
  auto& list = impl_->wheels;
  list.erase(std::remove(list.begin(), list.end(), &wheel), list.end());
  impl_->structureDirty = true;
}

}  // namespace engine
