// Ray casts against the Bullet world, with layer masks, triggers left out unless asked, and one body skipped.
#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::ColliderData;
using physics_detail::OwnerKind;

namespace {

constexpr float kLongestRay = 100000.0f;

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl& w, const RayQuery& q)
      : ClosestRayResultCallback(from, to), impl(w), query(q) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex2() == static_cast<int>(OwnerKind::Body)) {
      auto* b = static_cast<const BodyData*>(o->getUserPointer());
      return !query.ignoreBody || b->component != query.ignoreBody;
    }
    if (o->getUserIndex2() != static_cast<int>(OwnerKind::Collider)) return false;
    auto* c = static_cast<const ColliderData*>(o->getUserPointer());
    if (c->builtTrigger && query.triggers == QueryTriggerInteraction::Ignore) return false;
    if (c->body && query.ignoreBody && c->body->component == query.ignoreBody) return false;
    return (query.layerMask & (1 << (c->component->gameObject().layer() & 31))) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderData* c = impl.ColliderOf(r.m_collisionObject, child);
    // Each collider of a body answers to its own object's layer.
    if (!c || (query.layerMask & (1 << (c->component->gameObject().layer() & 31))) == 0) return m_closestHitFraction;
    hitCollider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  const PhysicsWorld::Impl& impl;
  const RayQuery& query;
  ColliderData* hitCollider = nullptr;
};

}  // namespace

bool PhysicsWorld::Raycast(const RayQuery& query, RaycastHit& hit) {
  impl_->Resolve();
  float length = glm::length(query.direction);
  if (length < 1e-9f || !(query.maxDistance > 0.0f)) return false;
  Vec3 dir = query.direction / length;
  float distance = std::min(query.maxDistance, kLongestRay);
  btVector3 from = ToBt(query.origin), to = ToBt(query.origin + dir * distance);
  RayCallback cb(from, to, *impl_, query);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return false;
  hit.point = ToGlm(cb.m_hitPointWorld);
  Vec3 n = ToGlm(cb.m_hitNormalWorld);
  float nl = glm::length(n);
  hit.normal = nl > 0.0f ? n / nl : Vec3(0, 1, 0);
  hit.distance = cb.m_closestHitFraction * distance;
  hit.collider = cb.hitCollider->component;
  hit.rigidbody = cb.hitCollider->body ? cb.hitCollider->body->component : nullptr;
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RayQuery q;
  q.origin = origin;
  q.direction = direction;
  q.maxDistance = maxDistance;
  q.layerMask = layerMask;
  q.triggers = triggers;
  return PhysicsWorld::Get().Raycast(q, hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

Vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::setGravity(const Vec3& g) { PhysicsWorld::Get().setGravity(g); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Get().LayersCollide(a, b); }

}  // namespace engine
