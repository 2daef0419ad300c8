#pragma once

// What a Bullet object of the physics stands for, and where a collider sits;
// the physics module's own sources only.

#include <cmath>
#include <vector>

#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_math.h"
#include "platform/scene/game_object.h"

namespace Platform {

inline int LayerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// Where a collider's shape sits in the world.
inline btTransform ShapePose(const Collider& c) {
  const Transform& t = c.transform();
  return Pose(t.TransformPoint(c.center()), t.rotation());
}

// Where it sits in its body's frame.
inline btTransform Offset(const Transform& body, const Collider& c) {
  return Pose(body).inverseTimes(ShapePose(c));
}

inline bool SamePose(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-8f &&
         std::fabs(a.getRotation().dot(b.getRotation())) > 1 - 1e-6f;
}

inline PhysicsBody* BodyOf(const btCollisionObject& o) {
  return o.getUserIndex() == kBodyObject ? static_cast<PhysicsBody*>(o.getUserPointer()) : nullptr;
}

inline PhysicsCollider* RecordOf(const btCollisionObject& o) {
  return o.getUserIndex() == kBodyObject ? nullptr
                                         : static_cast<PhysicsCollider*>(o.getUserPointer());
}

// The collider a contact names: a child of a body's compound, a body's only
// solid, or the object itself.
inline PhysicsCollider* ColliderOf(const btCollisionObject& o, int child) {
  if (PhysicsBody* body = BodyOf(o)) {
    if (!body->compound) return body->solids.empty() ? nullptr : body->solids[0];
    if (child < 0 || child >= static_cast<int>(body->solids.size())) return nullptr;
    return body->solids[static_cast<size_t>(child)];
  }
  return RecordOf(o);
}

inline PairSide SideOf(const PhysicsCollider& c) { return {c.body, c.trigger, c.layer, c.exclude}; }

// A body's own object stands for its solids.
inline PairSide SideOf(const PhysicsBody& b) { return {&b, false, b.layer, 0}; }

inline PairSide SideOf(const btCollisionObject& o) {
  if (const PhysicsBody* body = BodyOf(o)) return SideOf(*body);
  return SideOf(*RecordOf(o));
}

inline bool IsTrigger(const btCollisionObject* o) { return o->getUserIndex() == kTriggerObject; }

// Triggers' proxies carry this group, so the step can pass them over without
// looking at their objects.
inline constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

// Where a solid keeps the triggers it overlaps; none for a trigger.
inline ColliderList* NearTriggersOf(const btCollisionObject& o) {
  if (PhysicsBody* body = BodyOf(o)) return &body->nearTriggers;
  PhysicsCollider& c = *RecordOf(o);
  return c.trigger ? nullptr : &c.nearTriggers;
}

inline bool Movable(const btCollisionObject& o) {
  const PhysicsBody* body = BodyOf(o);
  return body && !body->kinematic && !body->frozen;
}

}  // namespace Platform
