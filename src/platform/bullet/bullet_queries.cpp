// Ray casts against the Bullet world, with layer masks, triggers left out unless asked, and one body skipped.
#include <cmath>

#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::ColliderData;
using physics_detail::OwnerKind;

namespace {

// Physics::Raycast packs its arguments into a RayQuery, and PhysicsWorld::Raycast runs it as one
// Bullet ray test whose callback gathers two separate answers. Box colliders with a collision
// object of their own are solved by RayBox while the callback filters broadphase proxies; the rest
// go through Bullet's own shape tests. Both answers are fractions of the same clamped segment, so
// they compare directly, and the nearer one fills the RaycastHit. The length cap gives even an
// infinite maxDistance a finite end point.
constexpr float kLongestRay = 100000.0f;

// Where the ray from `from` to `to` enters the box, as a fraction of its length; false when it misses or
// starts inside. Exact, unlike the iterative convex cast, whose error grows with the box (a wheel on a
// kilometre of ground would feel it as a bumpy road).
bool RayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to, float& fraction,
            btVector3& normal) {
  // The transform is rigid, so a fraction found in the box's frame holds for the world ray too.
  // With half extents of 1 at the origin and a ray from y = 5 to y = -5, t0 and t1 come out as 0.6
  // and 0.4, are swapped, and give fraction 0.4 with normal +y.
  btTransform inv = box.inverse();
  btVector3 a = inv * from, b = inv * to, d = b - a;
  float enter = 0.0f, leave = 1.0f;
  int axis = -1;
  float sign = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces would divide by nearly zero; it misses unless it starts
    // between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    float s = -1.0f;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t1);
    // As enter starts at 0 and leave at 1, this also rejects boxes behind the start or past the
    // end.
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // started inside
  btVector3 local(0, 0, 0);
  local[axis] = sign;
  normal = box.getBasis() * local;
  fraction = enter;
  return true;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl& w, const RayQuery& q)
      : ClosestRayResultCallback(from, to), impl(w), query(q) {}

  bool Accept(const ColliderData* c) const {
    if (c->builtTrigger && query.triggers == QueryTriggerInteraction::Ignore) return false;
    if (c->body && query.ignoreBody && c->body->component == query.ignoreBody) return false;
    return (query.layerMask & (1 << (c->component->gameObject().layer() & 31))) != 0;
  }

  // A body's proxy is judged on ignoreBody alone, because its colliders may sit on different
  // layers; addSingleResult checks those hit by hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex2() == static_cast<int>(OwnerKind::Body)) {
      auto* b = static_cast<const BodyData*>(o->getUserPointer());
      return !query.ignoreBody || b->component != query.ignoreBody;
    }
    if (o->getUserIndex2() != static_cast<int>(OwnerKind::Collider)) return false;
    auto* c = static_cast<const ColliderData*>(o->getUserPointer());
    if (!Accept(c)) return false;
    if (c->builtShape.kind != Collider::Shape::Kind::Box) return true;
    // Boxes of their own are answered here, exactly; the world's own test is skipped for them.
    auto* shape = static_cast<const btBoxShape*>(c->shape.get());
    float fraction;
    btVector3 normal;
    if (RayBox(o->getWorldTransform(), shape->getHalfExtentsWithMargin(), m_rayFromWorld, m_rayToWorld, fraction, normal) &&
        fraction < boxFraction) {
      boxFraction = fraction;
      boxNormal = normal;
      boxCollider = const_cast<ColliderData*>(c);
    }
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // Returning the unchanged closest fraction drops the hit without shortening the ray, so things
    // behind a masked-out collider can still be found.
    ColliderData* c = impl.ColliderOf(r.m_collisionObject, child);
    // Each collider of a body answers to its own object's layer.
    if (!c || (query.layerMask & (1 << (c->component->gameObject().layer() & 31))) == 0) return m_closestHitFraction;
    hitCollider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  const PhysicsWorld::Impl& impl;
  const RayQuery& query;
  ColliderData* hitCollider = nullptr;
  // Mutable because needsCollision is const. The start value lies beyond any fraction RayBox
  // returns, so the first box hit is always taken.
  mutable float boxFraction = 2.0f;
  mutable btVector3 boxNormal{0, 1, 0};
  mutable ColliderData* boxCollider = nullptr;
};

}  // namespace

bool PhysicsWorld::Raycast(const RayQuery& query, RaycastHit& hit) {
  impl_->Resolve();
  float length = glm::length(query.direction);
  // The negated test turns away a NaN distance as well as zero and negative ones. A false return
  // leaves hit untouched.
  if (length < 1e-9f || !(query.maxDistance > 0.0f)) return false;
  Vec3 dir = query.direction / length;
  float distance = std::min(query.maxDistance, kLongestRay);
  btVector3 from = ToBt(query.origin), to = ToBt(query.origin + dir * distance);
  RayCallback cb(from, to, *impl_, query);
  impl_->world.rayTest(from, to, cb);
  bool worldHit = cb.hasHit() && cb.hitCollider;
  bool boxHit = cb.boxCollider && cb.boxFraction <= 1.0f;
  if (!worldHit && !boxHit) return false;
  ColliderData* c;
  float fraction;
  Vec3 n;
  // On a tie the world's hit wins.
  if (boxHit && (!worldHit || cb.boxFraction < cb.m_closestHitFraction)) {
    c = cb.boxCollider;
    fraction = cb.boxFraction;
    n = ToGlm(cb.boxNormal);
  } else {
    c = cb.hitCollider;
    fraction = cb.m_closestHitFraction;
    n = ToGlm(cb.m_hitNormalWorld);
  }
  float nl = glm::length(n);
  hit.normal = nl > 0.0f ? n / nl : Vec3(0, 1, 0);
  // The fraction is of the clamped distance, so an infinite maxDistance with fraction 0.0005 gives
  // 50.
  hit.distance = fraction * distance;
  hit.point = query.origin + dir * hit.distance;
  hit.collider = c->component;
  hit.rigidbody = c->body ? c->body->component : nullptr;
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
