// The pairs that touch after a step, compared with the last step's.

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

#include "platform/physics/physics_objects.h"
#include "platform/physics/trigger_overlap.h"

namespace Platform {

namespace {

// The points where one trigger overlaps one other object.
struct TriggerHits : btCollisionWorld::ContactResultCallback {
  explicit TriggerHits(const btCollisionObject* trigger) : ghost(trigger) {}
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper*, int, int index1) override {
    if (p.getDistance() > 0) return 0;
    const bool ghostFirst = w0->getCollisionObject() == ghost;
    hits.push_back({ghostFirst ? index1 : index0, p.getDistance(),
                    FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f)});
    return 0;
  }
  struct Hit {
    int child;
    float distance;
    Vec3 point;
  };
  const btCollisionObject* ghost;
  std::vector<Hit> hits;
};

}  // namespace

Physics::Impl::Pair Physics::Impl::Ordered(PhysicsCollider* a, PhysicsCollider* b,
                                           bool trigger) const {
  if (std::tie(b->order, b->serial) < std::tie(a->order, a->serial)) std::swap(a, b);
  return {a, b, trigger, 0, Vec3::Zero()};
}

void Physics::Impl::AddFound(PhysicsCollider* a, PhysicsCollider* b, bool trigger, float distance,
                             Vec3 point) {
  if (!a || !b) return;
  Pair p = Ordered(a, b, trigger);
  p.distance = distance;
  p.point = point;
  found_.push_back(p);
}

void Physics::Impl::Link(const Pair& p) {
  p.a->links.push_back({p.b, p.trigger});
  p.b->links.push_back({p.a, p.trigger});
}

void Physics::Impl::Unlink(const Pair& p) {
  auto drop = [&p](PhysicsCollider& from, const PhysicsCollider* other) {
    auto& links = from.links;
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const PhysicsCollider::Link& l) {
                                 return l.other == other && l.trigger == p.trigger;
                               }),
                links.end());
  };
  drop(*p.a, p.b);
  drop(*p.b, p.a);
}

// A trigger only needs to know what it overlaps, so plain cases skip Bullet's
// penetration test; the events name no point for triggers.
void Physics::Impl::TestTrigger(PhysicsCollider& trigger, btCollisionObject& other) {
  const btCollisionShape& shape = *other.getCollisionShape();
  const btTransform& pose = other.getWorldTransform();
  const btCollisionShape& own = *trigger.object->getCollisionShape();
  const btTransform& ownPose = trigger.object->getWorldTransform();
  if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    PhysicsCollider* collider = ColliderOf(other, 0);
    if (!collider) return;
    const Overlap overlap = QuickOverlap(own, ownPose, shape, pose);
    if (overlap == Overlap::Apart) return;
    if (overlap == Overlap::Overlapping) {
      AddFound(&trigger, collider, true, 0, Vec3::Zero());
      return;
    }
  } else {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    const auto before = static_cast<std::ptrdiff_t>(found_.size());
    bool sure = true;
    for (int i = 0; i < compound.getNumChildShapes() && sure; ++i) {
      const Overlap overlap = QuickOverlap(own, ownPose, *compound.getChildShape(i),
                                           pose * compound.getChildTransform(i));
      if (overlap == Overlap::Overlapping)
        AddFound(&trigger, ColliderOf(other, i), true, 0, Vec3::Zero());
      sure = overlap != Overlap::Unsure;
    }
    if (sure) return;
    found_.erase(found_.begin() + before, found_.end());
  }
  TriggerHits hits(trigger.object.get());
  dynamics_.contactPairTest(trigger.object.get(), &other, hits);
  for (const TriggerHits::Hit& hit : hits.hits)
    AddFound(&trigger, ColliderOf(other, hit.child), true, hit.distance, hit.point);
}

void Physics::Impl::TestAll(PhysicsCollider& trigger) {
  if (!trigger.object || trigger.testedStep == step_) return;
  trigger.testedStep = step_;
  auto& ghost = static_cast<btGhostObject&>(*trigger.object);
  for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i)
    TestTrigger(trigger, *ghost.getOverlappingObject(i));
}

// The triggers a changed solid overlaps that did not change themselves.
void Physics::Impl::TestAgainstTriggers(btCollisionObject& solid,
                                        const ColliderList& nearTriggers) {
  for (PhysicsCollider* trigger : nearTriggers)
    if (trigger->testedStep != step_) TestTrigger(*trigger, solid);
}

// Whether two touching solids can still meet and are within Bullet's contact
// distance by their bounds. A compound drops its contacts the moment the bounds
// of a child and the other shape stop overlapping, which a resting body does on
// and off.
bool Physics::Impl::Near(const PhysicsCollider& a, const PhysicsCollider& b) const {
  auto proxy = [](const PhysicsCollider& c) -> btBroadphaseProxy* {
    if (c.body) return InBullet(*c.body) ? c.body->body->getBroadphaseHandle() : nullptr;
    return c.object ? c.object->getBroadphaseHandle() : nullptr;
  };
  btBroadphaseProxy* pa = proxy(a);
  btBroadphaseProxy* pb = proxy(b);
  if (!pa || !pb || !filter_.needBroadphaseCollision(pa, pb)) return false;
  btVector3 minA, maxA, minB, maxB;
  Bounds(a, minA, maxA);
  Bounds(b, minB, maxB);
  return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
}

void Physics::Impl::Bounds(const PhysicsCollider& c, btVector3& min, btVector3& max) const {
  const btTransform pose = c.body ? ObjectPose(*c.body) * c.offset : c.object->getWorldTransform();
  c.shape->getAabb(pose, min, max);
  const btVector3 slop(gContactBreakingThreshold, gContactBreakingThreshold,
                       gContactBreakingThreshold);
  min -= slop;
  max += slop;
}

// Compares this step's touching pairs with the last step's. Only pairs with a
// side that moved, woke or was rebuilt are looked at again; the others stand,
// so a level at rest costs nothing here.
void Physics::Impl::FindPairs() {
  found_.clear();
  const int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& m = *dispatcher_.getManifoldByIndexInternal(i);
    const btCollisionObject& o0 = *m.getBody0();
    const btCollisionObject& o1 = *m.getBody1();
    if (!Changed(o0) && !Changed(o1)) continue;
    if (m.getNumContacts() == 0) continue;
    // What Bullet does for the bodies it simulates: a touch wakes them.
    for (const btCollisionObject* o : {&o0, &o1})
      if (PhysicsBody* b = BodyOf(*o); b && b->frozen) Wake(*b);
    for (int j = 0; j < m.getNumContacts(); ++j) {
      const btManifoldPoint& p = m.getContactPoint(j);
      AddFound(ColliderOf(o0, p.m_index0), ColliderOf(o1, p.m_index1), false, p.getDistance(),
               FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f));
    }
  }
  for (PhysicsCollider* c : changedColliders_)
    if (c->trigger) TestAll(*c);
  for (PhysicsBody* b : changedBodies_)
    for (PhysicsCollider* c : b->triggers) TestAll(*c);
  for (PhysicsBody* b : changedBodies_)
    if (InBullet(*b)) TestAgainstTriggers(*b->body, b->nearTriggers);
  for (PhysicsCollider* c : changedColliders_)
    if (!c->trigger && c->object) TestAgainstTriggers(*c->object, c->nearTriggers);

  // One entry per pair, the deepest contact first.
  const PairLess less;
  std::sort(found_.begin(), found_.end(), [&](const Pair& x, const Pair& y) {
    return less(x, y) || (!less(y, x) && x.distance < y.distance);
  });
  found_.erase(
      std::unique(found_.begin(), found_.end(),
                  [&](const Pair& x, const Pair& y) { return !less(x, y) && !less(y, x); }),
      found_.end());

  // What touched before and might have ended: the pairs of whatever changed.
  prior_.clear();
  auto collect = [this](PhysicsCollider& c) {
    for (const PhysicsCollider::Link& link : c.links)
      prior_.push_back(Ordered(&c, link.other, link.trigger));
  };
  for (PhysicsCollider* c : changedColliders_) collect(*c);
  for (PhysicsBody* b : changedBodies_) {
    for (PhysicsCollider* c : b->solids) collect(*c);
    for (PhysicsCollider* c : b->triggers) collect(*c);
  }
  std::sort(prior_.begin(), prior_.end(), less);
  prior_.erase(
      std::unique(prior_.begin(), prior_.end(),
                  [&](const Pair& x, const Pair& y) { return !less(x, y) && !less(y, x); }),
      prior_.end());

  exits_.clear();
  enters_.clear();
  size_t i = 0;
  size_t j = 0;
  while (i < prior_.size() || j < found_.size()) {
    if (j == found_.size() || (i < prior_.size() && less(prior_[i], found_[j]))) {
      const Pair& p = prior_[i++];
      if (!p.trigger && Near(*p.a, *p.b)) continue;
      Unlink(p);
      if (p.trigger) exits_.push_back(p);
    } else if (i == prior_.size() || less(found_[j], prior_[i])) {
      // A contact starts at penetration; once touching, it holds while Bullet
      // keeps points within its breaking distance, or the two are that near.
      const Pair& p = found_[j++];
      if (p.distance > 0) continue;
      Link(p);
      enters_.push_back(p);
    } else {
      ++i;
      ++j;
    }
  }
}

}  // namespace Platform
