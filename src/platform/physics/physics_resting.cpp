// What rests without Bullet objects: static colliders and frozen bodies that
// nothing they could pair with is near. Bullet pairs two proxies once their
// bounds overlap; a resting one gets its proxy as soon as a proxy it could
// pair with reaches its bounds, which are wider than Bullet's would be, so it
// is in Bullet before that pair could form and the pair forms as it would have.

#include <algorithm>

#include "platform/physics/physics_objects.h"

namespace Platform {

namespace {

// Beyond the exact bounds of a shape: Bullet widens a collider's bounds by its
// contact distance and the broadphase a moved proxy's by its margin.
constexpr float kRestSlop = 0.1f;

void Widen(const ShapeSize& size, const btTransform& pose, btVector3& min, btVector3& max) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 reach(basis[0].absolute().dot(size.half), basis[1].absolute().dot(size.half),
                        basis[2].absolute().dot(size.half));
  min.setMin(pose.getOrigin() - reach);
  max.setMax(pose.getOrigin() + reach);
}

// Whether any proxy within the bounds passes the test.
template <class Test>
struct AnyProxy : btBroadphaseAabbCallback {
  explicit AnyProxy(Test t) : test(t) {}
  bool process(const btBroadphaseProxy* proxy) override {
    if (!found) found = test(SideOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    return !found;
  }
  Test test;
  bool found = false;
};

}  // namespace

void Physics::Impl::Place(RestingBox& box) const {
  btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 max = -min;
  box.layers = 0;
  box.triggersMeet = 0;
  const ProjectSettings& settings = world_.settings();
  auto add = [&](const PhysicsCollider& c, const btTransform& pose) {
    if (!c.collider) return;
    Widen(c.size, pose, min, max);
    box.layers |= 1u << c.layer;
    if (c.trigger)
      box.triggersMeet |= settings.collisionMask[static_cast<size_t>(c.layer)] & ~c.exclude;
  };
  if (const PhysicsBody* b = box.body) {
    const btTransform pose = Pose(*b->transform);
    min.setMin(pose.getOrigin());
    max.setMax(pose.getOrigin());
    box.layers |= 1u << b->layer;
    for (const ColliderList* list : {&b->solids, &b->triggers})
      for (const PhysicsCollider* c : *list) add(*c, pose * c->offset);
  } else {
    add(*box.collider, ShapePose(*box.collider->collider));
  }
  const btVector3 slop(kRestSlop, kRestSlop, kRestSlop);
  box.min = FromBt(min - slop);
  box.max = FromBt(max + slop);
}

bool Physics::Impl::Meets(const RestingBox& box, const PairSide& other) const {
  if (box.collider) return filter_.Meets(SideOf(*box.collider), other);
  if (filter_.Meets(SideOf(*box.body), other)) return true;
  for (const PhysicsCollider* c : box.body->triggers)
    if (filter_.Meets(SideOf(*c), other)) return true;
  return false;
}

bool Physics::Impl::Meets(const RestingBox& a, const RestingBox& b) const {
  // Two resting things meet only through a trigger of one of them.
  if (!((a.layers & b.triggersMeet) || (b.layers & a.triggersMeet))) return false;
  if (a.collider) return Meets(b, SideOf(*a.collider));
  if (Meets(b, SideOf(*a.body))) return true;
  for (const PhysicsCollider* c : a.body->triggers)
    if (Meets(b, SideOf(*c))) return true;
  return false;
}

// Called for a record just built or moved, whose box is not in the grid.
void Physics::Impl::Settle(RestingBox& box) {
  Place(box);
  AnyProxy inBullet([this, &box](const PairSide& side) { return Meets(box, side); });
  broadphase_.aabbTest(ToBt(box.min), ToBt(box.max), inBullet);
  restingHits_.clear();
  if (resting_.MayMeet(box)) resting_.Query(box.min, box.max, restingHits_);
  partners_.clear();
  for (RestingBox* other : restingHits_)
    if (Meets(box, *other)) partners_.push_back(other);
  if (!inBullet.found && partners_.empty()) {
    resting_.Insert(box);
    return;
  }
  if (ahead_) {
    // Something Bullet holds is near: all that is new comes in at the step, as it did.
    if (inBullet.found) {
      refused_ = true;
      return;
    }
    // Two resting things that could meet come into Bullet together at the step, if both
    // still rest then; most such partners (the trigger of the slot a domino is put in) are
    // gone by then.
    resting_.Insert(box);
    for (RestingBox* other : partners_) {
      contests_.push_back({&box, other});
      ++box.contests;
      ++other->contests;
    }
    return;
  }
  // What these bring into Bullet is looked at once they are all there.
  const bool outer = !reaching_;
  reaching_ = true;
  for (RestingBox* other : partners_)
    if (Resting(*other)) Materialise(*other);
  if (box.body) {
    MakeBody(*box.body, true);
    FollowBody(*box.body);
  } else {
    MakeObject(*box.collider);
  }
  if (outer) Drain();
}

void Physics::Impl::SettleContests() {
  if (contests_.empty()) return;
  reaching_ = true;
  for (const Contest& c : contests_) {
    if (!Resting(*c.a) || !Resting(*c.b)) continue;
    // Changed in this step, as if built in it, so that their pair is looked for.
    for (RestingBox* box : {c.b, c.a}) {
      Materialise(*box);
      if (box->body) {
        MarkChanged(*box->body);
      } else {
        MarkChanged(*box->collider);
      }
    }
  }
  for (const Contest& c : contests_) c.a->contests = c.b->contests = 0;
  contests_.clear();
  pruneAt_ = kFirstPrune;
  Drain();
}

// Drops the pairs with a side no longer in the grid, once the list has doubled: each pair is
// looked at a bounded number of times however long the list grows.
void Physics::Impl::PruneContests() {
  if (contests_.size() < pruneAt_) return;
  auto gone = [](const Contest& c) {
    if (Resting(*c.a) && Resting(*c.b)) return false;
    --c.a->contests;
    --c.b->contests;
    return true;
  };
  contests_.erase(std::remove_if(contests_.begin(), contests_.end(), gone), contests_.end());
  pruneAt_ = std::max(kFirstPrune, 2 * contests_.size());
}

void Physics::Impl::Materialise(RestingBox& box) {
  resting_.Remove(box);
  if (box.body) {
    MakeBody(*box.body, true, true);
    FollowBody(*box.body);
  } else {
    MakeObject(*box.collider);
  }
}

// A proxy was placed or moved: what rests within its bounds and could pair
// with it comes into Bullet now. Bullet may be in the middle of placing
// proxies, so what that brings in is taken up after, not within.
void Physics::Impl::Reached(btBroadphaseProxy& proxy) {
  if (resting_.empty()) return;
  reached_.push_back(&proxy);
  if (!reaching_) Drain();
}

void Physics::Impl::Drain() {
  reaching_ = true;
  while (!reached_.empty()) {
    btBroadphaseProxy& p = *reached_.back();
    reached_.pop_back();
    const btDbvtVolume& bounds = static_cast<btDbvtProxy&>(p).leaf->volume;
    resting_.Query(FromBt(bounds.Mins()), FromBt(bounds.Maxs()), restingHits_);
    if (restingHits_.empty()) continue;
    const PairSide side = SideOf(*static_cast<const btCollisionObject*>(p.m_clientObject));
    partners_.clear();
    for (RestingBox* box : restingHits_)
      if (Meets(*box, side)) partners_.push_back(box);
    for (RestingBox* box : partners_)
      if (Resting(*box)) Materialise(*box);
  }
  reaching_ = false;
}

btBroadphaseProxy* Physics::Impl::Broadphase::createProxy(const btVector3& min,
                                                          const btVector3& max, int shapeType,
                                                          void* user, int group, int mask,
                                                          btDispatcher* dispatcher) {
  btBroadphaseProxy* proxy =
      btDbvtBroadphase::createProxy(min, max, shapeType, user, group, mask, dispatcher);
  impl.Reached(*proxy);
  return proxy;
}

void Physics::Impl::Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& min,
                                        const btVector3& max, btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, min, max, dispatcher);
  impl.Reached(*proxy);
}

}  // namespace Platform
