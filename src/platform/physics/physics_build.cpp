// Turning colliders and bodies into Bullet objects.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/physics_objects.h"

namespace Platform {

namespace {

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) {
  using Kind = Collider::Shape::Kind;
  if (size.kind == Kind::Sphere) return std::make_unique<btSphereShape>(size.radius);
  if (size.kind == Kind::Capsule) {
    if (size.axis == 0) return std::make_unique<btCapsuleShapeX>(size.radius, size.straight);
    if (size.axis == 2) return std::make_unique<btCapsuleShapeZ>(size.radius, size.straight);
    return std::make_unique<btCapsuleShape>(size.radius, size.straight);
  }
  return std::make_unique<btBoxShape>(size.half);
}

// The items in bit-reversed order of their index. Bullet's tree of bounds
// degenerates into a list, and each insertion costs as much as all before it,
// when objects come in along a line, as the dominoes of a chain do. The reversed
// index is counted up from its top bit, a step or two each: an unload leaves tens of
// thousands of records to go over in the step after it.
template <class T>
void Spread(const std::vector<T*>& items, std::vector<T*>& out) {
  size_t top = 1;
  while (top < items.size()) top <<= 1;
  out.clear();
  size_t reversed = 0;
  for (size_t i = 0; i < top; ++i) {
    if (reversed < items.size()) out.push_back(items[reversed]);
    size_t bit = top >> 1;
    for (; bit && (reversed & bit); bit >>= 1) reversed ^= bit;
    reversed |= bit;
  }
}

btVector3 LinearFactor(int constraints) {
  return {constraints & Rigidbody::FreezePositionX ? 0.0f : 1.0f,
          constraints & Rigidbody::FreezePositionY ? 0.0f : 1.0f,
          constraints & Rigidbody::FreezePositionZ ? 0.0f : 1.0f};
}

btVector3 AngularFactor(int constraints) {
  return {constraints & Rigidbody::FreezeRotationX ? 0.0f : 1.0f,
          constraints & Rigidbody::FreezeRotationY ? 0.0f : 1.0f,
          constraints & Rigidbody::FreezeRotationZ ? 0.0f : 1.0f};
}

// Drag is a rate per second; Bullet keeps (1 - damping) of the speed per second.
btScalar Damping(float drag) { return 1 - std::exp(-std::max(drag, 0.0f)); }

}  // namespace

ShapeSize SizeOf(const Collider::Shape& shape, Vec3 scale) {
  const Vec3 s = Abs(scale);
  using Kind = Collider::Shape::Kind;
  ShapeSize size;
  size.kind = shape.kind;
  if (shape.kind == Kind::Sphere) {
    size.radius = std::max(std::fabs(shape.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
    size.half = btVector3(size.radius, size.radius, size.radius);
  } else if (shape.kind == Kind::Capsule) {
    size.axis = std::clamp(shape.direction, 0, 2);
    const float across = std::max(Axis(s, (size.axis + 1) % 3), Axis(s, (size.axis + 2) % 3));
    size.radius = std::max(std::fabs(shape.radius) * across, kMinExtent);
    // Bullet's height is the straight part between the two round ends.
    size.straight = std::max(std::fabs(shape.height) * Axis(s, size.axis) - 2 * size.radius, 0.0f);
    size.half = btVector3(size.radius, size.radius, size.radius);
    size.half[size.axis] += size.straight * 0.5f;
  } else {
    const Vec3 half = Scale(Abs(shape.size), s) * 0.5f;
    size.half = ToBt(Max(half, {kMinExtent, kMinExtent, kMinExtent}));
  }
  return size;
}

void Physics::Impl::Enter(btCollisionObject& o, bool simulated, int group, int mask, bool settled) {
  if (simulated) {
    dynamics_.addRigidBody(static_cast<btRigidBody*>(&o));
    return;
  }
  btVector3 min, max;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  if (settled) {
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    min -= threshold;
    max += threshold;
  }
  o.setBroadphaseHandle(broadphase_.createProxy(min, max, o.getCollisionShape()->getShapeType(), &o,
                                                group, mask, &dispatcher_));
  // What Bullet's world gives the objects it does not simulate.
  o.setIslandTag(-1);
  o.setCompanionId(-2);
  if (o.getInternalType() == btCollisionObject::CO_RIGID_BODY)
    o.setActivationState(ISLAND_SLEEPING);
}

void Physics::Impl::Leave(btCollisionObject& o) {
  if (o.getWorldArrayIndex() >= 0) {
    if (auto* body = btRigidBody::upcast(&o)) {
      dynamics_.removeRigidBody(body);
    } else {
      dynamics_.removeCollisionObject(&o);
    }
    return;
  }
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher_);
  broadphase_.destroyProxy(proxy, &dispatcher_);
  o.setBroadphaseHandle(nullptr);
}

void Physics::Impl::ProcessPending() {
  SettleContests();
  BuildPending();
  DropGone();
}

void Physics::Impl::BuildPending() {
  // Colliders first: they decide which bodies must be rebuilt. The lists keep their memory:
  // after an unload, freeing one would have the allocator sweep all that the unload freed.
  Spread(pendingColliders_, buildingColliders_);
  pendingColliders_.clear();
  for (PhysicsCollider* c : buildingColliders_) {
    c->queued = false;
    Detach(*c);
    if (c->collider) Attach(*c);
  }
  Spread(pendingBodies_, buildingBodies_);
  pendingBodies_.clear();
  for (PhysicsBody* b : buildingBodies_) {
    b->queued = false;
    if (b->rigidbody) Build(*b);
  }
}

// A record a pair of resting partners still names waits for the step, which forgets the pairs.
void Physics::Impl::DropGone() {
  if (goneBodies_.empty() && goneColliders_.empty()) return;
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const PhysicsBody* b) { return !b->rigidbody; }),
                 targets_.end());
  auto drop = [](auto& gone, auto& records) {
    size_t kept = 0;
    for (auto* record : gone) {
      if (record->rest.contests > 0) {
        gone[kept++] = record;
      } else {
        records.Drop(*record);
      }
    }
    gone.resize(kept);
  };
  drop(goneBodies_, bodies_);
  drop(goneColliders_, colliders_);
}

void Physics::Impl::Detach(PhysicsCollider& c) {
  if (Resting(c.rest)) resting_.Remove(c.rest);
  if (c.object) {
    Leave(*c.object);
    c.object.reset();
  }
  if (PhysicsBody* b = c.body) {
    ColliderList& list = c.trigger ? b->triggers : b->solids;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    // Out of the world before its compound loses the shape.
    if (!c.trigger) Queue(*b);
    c.body = nullptr;
  }
  c.onBodyObject = false;
  c.shape.reset();
  c.watched = false;
}

void Physics::Impl::Attach(PhysicsCollider& c) {
  const Collider& collider = *c.collider;
  const Transform& t = collider.transform();
  c.trigger = collider.isTrigger_;
  c.exclude = c.trigger ? collider.excludeLayers() : 0;
  c.layer = LayerIndex(collider.gameObject().layer());
  c.version = t.HierarchyVersion();
  c.scale = t.lossyScale();
  c.size = SizeOf(collider.shape(), c.scale);
  c.body = FindBody(collider);
  MarkChanged(c);
  if (!c.body) {
    c.watched = true;
    Settle(c.rest);
    return;
  }
  const Transform& bodyTransform = c.body->rigidbody->transform();
  c.onBodyObject = &bodyTransform == &t;
  // One on the body's own object moves with the body and is seen through it.
  c.watched = !c.onBodyObject;
  c.offset = Offset(bodyTransform, collider);
  if (!c.trigger) {
    c.body->solids.push_back(&c);
    Queue(*c.body);
    return;
  }
  c.body->triggers.push_back(&c);
  // The triggers of a body that may rest come into Bullet with it.
  if (c.body->queued || Resting(c.body->rest) || (Frozen(*c.body->rigidbody) && !c.body->body)) {
    Queue(*c.body);
    return;
  }
  MakeObject(c);
}

void Physics::Impl::MakeObject(PhysicsCollider& c) {
  if (!c.shape) c.shape = MakeShape(c.size);
  if (c.trigger) {
    c.object = std::make_unique<btGhostObject>();
    // Static to Bullet, so that it stays out of its islands.
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    c.object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, c.shape.get()));
  }
  btCollisionObject& object = *c.object;
  object.setCollisionShape(c.shape.get());
  object.setWorldTransform(c.body ? Pose(c.body->rigidbody->transform()) * c.offset
                                  : ShapePose(*c.collider));
  object.setUserIndex(c.trigger ? kTriggerObject : kStaticObject);
  object.setUserPointer(&c);
  if (c.trigger) {
    Enter(object, false, kTriggerGroup, btBroadphaseProxy::AllFilter);
    // Never simulated: we move it and test it ourselves.
    object.forceActivationState(DISABLE_SIMULATION);
  } else {
    Enter(object, false, btBroadphaseProxy::StaticFilter,
          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  }
  dynamics_.updateSingleAabb(&object);
}

bool Physics::Impl::Frozen(const Rigidbody& rb) {
  return !rb.isKinematic_ && (rb.constraints_ & Rigidbody::FreezeAll) == Rigidbody::FreezeAll;
}

void Physics::Impl::Build(PhysicsBody& b) {
  Rigidbody& rb = *b.rigidbody;
  const Transform& t = rb.transform();
  TakeOut(b);
  const bool kinematic = rb.isKinematic_;
  const bool frozen = Frozen(rb);
  const bool fresh = !b.body || b.kinematic;  // no velocity of its own to keep
  b.frame.setIdentity();
  if (b.solids.size() == 1) b.frame = b.solids[0]->offset;
  b.kinematic = kinematic;
  b.frozen = frozen;
  b.layer = LayerIndex(rb.gameObject().layer());
  b.version = t.HierarchyVersion();
  b.scale = t.lossyScale();
  b.inWorld = true;
  // A frozen body Bullet has not seen yet rests without it, and so does a kinematic one as it
  // is first built (the piles of a production area); once there, a body stays, so what
  // touched it keeps its contacts.
  const bool first = !b.built;
  b.built = true;
  if (!b.body && (frozen || (kinematic && first))) {
    if (frozen) Wake(b);
    MarkChanged(b);
    Settle(b.rest);
    // Brought in by what is near: awake for its first step, as one built in Bullet is.
    if (kinematic && InBullet(b)) Wake(b);
    return;
  }
  MakeBody(b, fresh);
  Wake(b);
  MarkChanged(b);
  FollowBody(b);
}

void Physics::Impl::MakeBody(PhysicsBody& b, bool fresh, bool settled) {
  Rigidbody& rb = *b.rigidbody;
  const Transform& t = rb.transform();
  const bool kinematic = b.kinematic;
  const bool frozen = b.frozen;
  for (PhysicsCollider* c : b.solids)
    if (!c->shape) c->shape = MakeShape(c->size);

  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = &noShape_;
  if (b.solids.size() == 1) {
    shape = b.solids[0]->shape.get();
  } else if (b.solids.size() > 1) {
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (PhysicsCollider* c : b.solids) compound->addChildShape(c->offset, c->shape.get());
    shape = compound.get();
  }
  btVector3 inertia(0, 0, 0);
  // Nothing moves a frozen body, so it gets the infinite mass of a static one.
  const btScalar mass = kinematic || frozen ? 0 : std::max(rb.mass_, kMinMass);
  if (mass > 0 && !b.solids.empty()) shape->calculateLocalInertia(mass, inertia);
  if (!b.body) {
    b.body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  b.compound = std::move(compound);

  btRigidBody& body = *b.body;
  // The zero mass of a kinematic or frozen body has made it static to Bullet.
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  const btVector3 linear = kinematic ? btVector3(1, 1, 1) : LinearFactor(rb.constraints_);
  const btVector3 angular = kinematic ? btVector3(1, 1, 1) : AngularFactor(rb.constraints_);
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  if (kinematic) {
    rb.velocity_ = rb.angularVelocity_ = Vec3::Zero();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else if (fresh) {
    body.setLinearVelocity(ToBt(rb.velocity_) * linear);
    body.setAngularVelocity(ToBt(rb.angularVelocity_) * angular);
  } else {
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
  }
  body.setDamping(Damping(rb.drag_), Damping(rb.angularDrag_));
  const bool falls = !kinematic && rb.useGravity_;
  body.setFlags(falls ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                      : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const btTransform pose = Pose(t) * b.frame;
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.setUserIndex(kBodyObject);
  body.setUserPointer(&b);
  if (kinematic || frozen) {
    Enter(body, false, btBroadphaseProxy::StaticFilter,
          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, settled && kinematic);
  } else {
    Enter(body, true, 0, 0);
  }
  body.setGravity(falls ? gravity_ : btVector3(0, 0, 0));
  for (PhysicsCollider* c : b.triggers)
    if (!c->object) MakeObject(*c);
}

void Physics::Impl::FollowBody(PhysicsBody& b) {
  if (!InBullet(b)) return;
  const btTransform pose = ObjectPose(b);
  for (PhysicsCollider* c : b.triggers) {
    if (!c->object) continue;
    c->object->setWorldTransform(pose * c->offset);
    dynamics_.updateSingleAabb(c->object.get());
  }
}

}  // namespace Platform
