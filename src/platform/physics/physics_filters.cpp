// Which pairs Bullet considers, and how triggers keep their overlaps.

#include <algorithm>

#include "platform/physics/physics_objects.h"

namespace Platform {

// Bullet's questions about pairs are answered from our own records. The filter turns both proxies
// into sides and lets Meets decide; TriggerPairs then notes overlaps that involve a trigger, and
// NearCallback keeps those out of ordinary contact work. PairLess puts pairs in a repeatable
// order. Meets reads the body's stored kinematic and frozen flags, so these must be set before its
// proxy is created.
bool Physics::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                        btBroadphaseProxy* p1) const {
  return Meets(SideOf(*static_cast<const btCollisionObject*>(p0->m_clientObject)),
               SideOf(*static_cast<const btCollisionObject*>(p1->m_clientObject)));
}

bool Physics::Impl::PairFilter::Meets(const PairSide& a, const PairSide& b) const {
  if (!settings.LayersCollide(a.layer, b.layer)) return false;
  // Bit n of exclude stands for layer n: an exclude of 0x20 against layer 5 shifts down to 1 and
  // refuses the pair. Layers must stay within 0 to 31.
  if (((a.exclude >> b.layer) | (b.exclude >> a.layer)) & 1u) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  // Two solids meet when one of them can be pushed, or when a kinematic body
  // sweeps into a frozen one.
  auto moves = [](const PhysicsBody* body) { return body && !body->kinematic && !body->frozen; };
  if (moves(a.body) || moves(b.body)) return true;
  // Kinematic with kinematic, frozen with frozen, and either with a static collider end up
  // refused.
  return a.body && b.body &&
         ((a.body->kinematic && b.body->frozen) || (b.body->kinematic && a.body->frozen));
}

Physics::Impl::Dispatcher::Dispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
  setNearCallback(&NearCallback);
}

bool Physics::Impl::Dispatcher::needsCollision(const btCollisionObject* a,
                                               const btCollisionObject* b) {
  // Bullet's own test refuses two inactive objects, which would lose a trigger over a sleeping
  // body.
  return IsTrigger(a) || IsTrigger(b) || btCollisionDispatcher::needsCollision(a, b);
}

void Physics::Impl::Dispatcher::NearCallback(btBroadphasePair& pair,
                                             btCollisionDispatcher& dispatcher,
                                             const btDispatcherInfo& info) {
  // The groups are joined with OR, so one trigger is enough to skip the pair.
  if ((pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup) &
      kTriggerGroup)
    return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

btBroadphasePair* Physics::Impl::TriggerPairs::addOverlappingPair(btBroadphaseProxy* p0,
                                                                  btBroadphaseProxy* p1) {
  auto& o0 = *static_cast<btCollisionObject*>(p0->m_clientObject);
  auto& o1 = *static_cast<btCollisionObject*>(p1->m_clientObject);
  if (IsTrigger(&o0)) {
    // Both sides are checked separately, so two overlapping triggers each enter the other's lists.
    static_cast<btGhostObject&>(o0).addOverlappingObjectInternal(p1, p0);
    if (auto* nearTriggers = NearTriggersOf(o1)) nearTriggers->push_back(RecordOf(o0));
  }
  if (IsTrigger(&o1)) {
    static_cast<btGhostObject&>(o1).addOverlappingObjectInternal(p0, p1);
    if (auto* nearTriggers = NearTriggersOf(o0)) nearTriggers->push_back(RecordOf(o1));
  }
  return nullptr;
}

// Mirrors addOverlappingPair step for step: the lists hold bare pointers, and one left behind
// would outlive its trigger's record.
void* Physics::Impl::TriggerPairs::removeOverlappingPair(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1,
                                                         btDispatcher* dispatcher) {
  auto& o0 = *static_cast<btCollisionObject*>(p0->m_clientObject);
  auto& o1 = *static_cast<btCollisionObject*>(p1->m_clientObject);
  auto forget = [](ColliderList* list, PhysicsCollider* trigger) {
    if (list) list->erase(std::remove(list->begin(), list->end(), trigger), list->end());
  };
  if (IsTrigger(&o0)) {
    static_cast<btGhostObject&>(o0).removeOverlappingObjectInternal(p1, dispatcher, p0);
    forget(NearTriggersOf(o1), RecordOf(o0));
  }
  if (IsTrigger(&o1)) {
    static_cast<btGhostObject&>(o1).removeOverlappingObjectInternal(p0, dispatcher, p1);
    forget(NearTriggersOf(o0), RecordOf(o1));
  }
  return nullptr;
}

// Spelt out rather than compared as tuples: every step sorts its pairs with this, and
// the tuples are many calls each in an unoptimised build such as the sanitizers'.
bool Physics::Impl::PairLess::operator()(const Pair& x, const Pair& y) const {
  if (x.a->order != y.a->order) return x.a->order < y.a->order;
  // Registrations of one collider share its creation order; the serial separates them.
  if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
  if (x.b->order != y.b->order) return x.b->order < y.b->order;
  if (x.b->serial != y.b->serial) return x.b->serial < y.b->serial;
  // For the same two colliders, false sorts first, so a solid contact precedes a trigger overlap.
  return x.trigger < y.trigger;
}

}  // namespace Platform
