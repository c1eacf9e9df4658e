// Contacts: after each step the touching collider pairs are compared with the step before, and the pairs
// that began or ended become notifications, delivered to components once the step is over.
#include <algorithm>

#include "platform/bullet/bullet_world.h"

namespace engine {

using physics_detail::BodyData;
using physics_detail::ColliderData;

namespace {

// How close two shapes count as touching (Bullet keeps contact points a little beyond touching).
constexpr float kContactOffset = 0.005f;

Vec3 VelocityAt(const BodyData* b, const btVector3& point) {
  if (!b) return Vec3(0.0f);
  return ToGlm(b->body->getVelocityInLocalPoint(point - b->body->getCenterOfMassPosition()));
}

bool IsDynamic(const ColliderData* c) { return c->body && !c->body->appliedKinematic; }

void AddPoint(Collision& c, const Vec3& point, const Vec3& normal, float separation) {
  if (c.contactCount >= Collision::kMaxContacts) return;
  c.contacts[static_cast<size_t>(c.contactCount++)] = {point, normal, separation};
}

}  // namespace

void PhysicsWorld::Impl::CollectContacts() {
  current.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    int points = manifold->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* oa = manifold->getBody0();
    const btCollisionObject* ob = manifold->getBody1();
    for (int i = 0; i < points; ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      if (p.getDistance() > kContactOffset) continue;
      ColliderData* ca = ColliderOf(oa, p.m_index0);
      ColliderData* cb = ColliderOf(ob, p.m_index1);
      if (!ca || !cb || ca == cb) continue;
      bool trigger = ca->builtTrigger || cb->builtTrigger;
      // Solid contacts are reported when something moves under the simulation; triggers always.
      if (!trigger && !IsDynamic(ca) && !IsDynamic(cb)) continue;
      bool swap = ca->component->serial() > cb->component->serial();
      ColliderData* first = swap ? cb : ca;
      ColliderData* second = swap ? ca : cb;
      Pair key{first->component->serial(), second->component->serial()};
      auto it = std::find_if(current.begin(), current.end(), [&](const ContactRecord& r) { return r.pair == key; });
      // normalWorldOnB points from B (ob) towards A (oa).
      Vec3 normalToA = ToGlm(p.m_normalWorldOnB);
      Vec3 normalToFirst = swap ? -normalToA : normalToA;
      Vec3 point = ToGlm(p.getPositionWorldOnB());
      if (it == current.end()) {
        ContactRecord r;
        r.pair = key;
        r.trigger = trigger;
        r.first = first->component;
        r.second = second->component;
        auto fill = [](Collision& c, ColliderData* self, ColliderData* other) {
          c.collider = other->component;
          c.thisCollider = self->component;
          c.rigidbody = other->body ? other->body->component : nullptr;
          c.gameObject = &other->component->gameObject();
        };
        fill(r.forFirst, first, second);
        fill(r.forSecond, second, first);
        btVector3 at = p.getPositionWorldOnB();
        Vec3 rel = VelocityAt(second->body, at) - VelocityAt(first->body, at);
        r.forFirst.relativeVelocity = rel;
        r.forSecond.relativeVelocity = -rel;
        current.push_back(r);
        it = current.end() - 1;
      }
      AddPoint(it->forFirst, point, normalToFirst, p.getDistance());
      AddPoint(it->forSecond, point, -normalToFirst, p.getDistance());
      Vec3 impulse = normalToFirst * static_cast<float>(p.getAppliedImpulse());
      it->forFirst.impulse += impulse;
      it->forSecond.impulse -= impulse;
    }
  }
  std::sort(current.begin(), current.end(), [](const ContactRecord& x, const ContactRecord& y) { return x.pair < y.pair; });

  // Began: in current only. Ended: in previous only.
  size_t i = 0, j = 0;
  while (i < current.size() || j < previous.size()) {
    if (j == previous.size() || (i < current.size() && current[i].pair < previous[j].pair)) {
      events.push_back({EventKind::Enter, current[i++]});
    } else if (i == current.size() || previous[j].pair < current[i].pair) {
      events.push_back({EventKind::Exit, previous[j++]});
    } else {
      ++i;
      ++j;
    }
  }
  std::swap(current, previous);
}

namespace {

void Send(Collider& self, Collider& other, bool trigger, bool enter, const Collision& collision) {
  auto deliver = [&](GameObject& target) {
    const auto& list = target.components();
    for (size_t k = 0; k < list.size(); ++k) {
      Component* c = list[k].get();
      if (!c->isActiveAndEnabled()) continue;
      if (trigger) {
        if (enter) c->OnTriggerEnter(other);
        else c->OnTriggerExit(other);
      } else {
        if (enter) c->OnCollisionEnter(collision);
        else c->OnCollisionExit(collision);
      }
    }
  };
  GameObject& own = self.gameObject();
  deliver(own);
  // A body hears about the contacts of every collider it is made of.
  Rigidbody* body = self.attachedRigidbody();
  if (body && &body->gameObject() != &own) deliver(body->gameObject());
}

}  // namespace

void PhysicsWorld::Impl::Deliver() {
  if (events.empty()) return;
  // Handlers may destroy or switch off what they touch; later notifications of those are dropped.
  delivering.swap(events);
  events.clear();
  for (const Event& e : delivering) {
    Collider* a = e.record.first.get();
    Collider* b = e.record.second.get();
    if (!a || !b) continue;
    bool enter = e.kind == EventKind::Enter;
    // An ended contact may be a step old: take the bodies as they are now.
    Collision forA = e.record.forFirst, forB = e.record.forSecond;
    forA.rigidbody = b->attachedRigidbody();
    forB.rigidbody = a->attachedRigidbody();
    if (a->isActiveAndEnabled()) Send(*a, *b, e.record.trigger, enter, forA);
    if (e.record.first.get() && e.record.second.get() && b->isActiveAndEnabled()) Send(*b, *a, e.record.trigger, enter, forB);
  }
  delivering.clear();
}

}  // namespace engine
