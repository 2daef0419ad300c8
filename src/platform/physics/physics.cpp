#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/content/asset_database.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_math.h"
#include "platform/scene/game_object.h"

namespace Platform {

namespace {

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;

int LayerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& shape, Vec3 scale) {
  const Vec3 s = Abs(scale);
  using Kind = Collider::Shape::Kind;
  if (shape.kind == Kind::Sphere) {
    const float radius = std::fabs(shape.radius) * std::max({s.x, s.y, s.z});
    return std::make_unique<btSphereShape>(std::max(radius, kMinExtent));
  }
  if (shape.kind == Kind::Capsule) {
    const int axis = std::clamp(shape.direction, 0, 2);
    const float across = std::max(Axis(s, (axis + 1) % 3), Axis(s, (axis + 2) % 3));
    const float radius = std::max(std::fabs(shape.radius) * across, kMinExtent);
    // Bullet's height is the straight part between the two round ends.
    const float straight = std::max(std::fabs(shape.height) * Axis(s, axis) - 2 * radius, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, straight);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, straight);
    return std::make_unique<btCapsuleShape>(radius, straight);
  }
  const Vec3 half = Scale(Abs(shape.size), s) * 0.5f;
  return std::make_unique<btBoxShape>(ToBt(Max(half, {kMinExtent, kMinExtent, kMinExtent})));
}

// Where a collider's shape sits in the world.
btTransform ShapePose(const Collider& c) {
  const Transform& t = c.transform();
  return Pose(t.TransformPoint(c.center()), t.rotation());
}

// Where it sits in its body's frame.
btTransform Offset(const Transform& body, const Collider& c) {
  return Pose(body).inverseTimes(ShapePose(c));
}

// The items in bit-reversed order of their index. Bullet's tree of bounds
// degenerates into a list, and each insertion costs as much as all before it,
// when objects come in along a line, as the dominoes of a chain do.
template <class T>
std::vector<T*> Spread(std::vector<T*> items) {
  size_t bits = 0;
  while ((size_t{1} << bits) < items.size()) ++bits;
  std::vector<T*> out;
  out.reserve(items.size());
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    size_t reversed = 0;
    for (size_t b = 0; b < bits; ++b) reversed |= ((i >> b) & 1) << (bits - 1 - b);
    if (reversed < items.size()) out.push_back(items[reversed]);
  }
  return out;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-8f &&
         std::fabs(a.getRotation().dot(b.getRotation())) > 1 - 1e-6f;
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

PhysicsBody* BodyOf(const btCollisionObject& o) {
  return o.getUserIndex() == kBodyObject ? static_cast<PhysicsBody*>(o.getUserPointer()) : nullptr;
}

PhysicsCollider* RecordOf(const btCollisionObject& o) {
  return o.getUserIndex() == kBodyObject ? nullptr
                                         : static_cast<PhysicsCollider*>(o.getUserPointer());
}

// The collider a contact names: a child of a body's compound, a body's only
// solid, or the object itself.
PhysicsCollider* ColliderOf(const btCollisionObject& o, int child) {
  if (PhysicsBody* body = BodyOf(o)) {
    if (!body->compound) return body->solids.empty() ? nullptr : body->solids[0];
    if (child < 0 || child >= static_cast<int>(body->solids.size())) return nullptr;
    return body->solids[static_cast<size_t>(child)];
  }
  return RecordOf(o);
}

bool IsTrigger(const btCollisionObject* o) { return o->getUserIndex() == kTriggerObject; }

// Triggers' proxies carry this group, so the step can pass them over without
// looking at their objects.
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

// Where a solid keeps the triggers it overlaps; none for a trigger.
std::vector<PhysicsCollider*>* NearTriggersOf(const btCollisionObject& o) {
  if (PhysicsBody* body = BodyOf(o)) return &body->nearTriggers;
  PhysicsCollider& c = *RecordOf(o);
  return c.trigger ? nullptr : &c.nearTriggers;
}

bool Movable(const btCollisionObject& o) {
  const PhysicsBody* body = BodyOf(o);
  return body && !body->kinematic && !body->frozen;
}

struct Overlaps : btBroadphaseAabbCallback {
  explicit Overlaps(std::vector<btCollisionObject*>& found) : out(found) { out.clear(); }
  bool process(const btBroadphaseProxy* proxy) override {
    out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*>& out;
};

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

// ---------------------------------------------------------------- filters

bool Physics::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                        btBroadphaseProxy* p1) const {
  struct Side {
    const PhysicsBody* body = nullptr;
    bool trigger = false;
    int layer = 0;
  };
  auto side = [](const btBroadphaseProxy* proxy) {
    const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Side s;
    if (const PhysicsBody* body = BodyOf(o)) {
      s.body = body;
      s.layer = body->layer;
    } else {
      const PhysicsCollider& c = *RecordOf(o);
      s.body = c.body;
      s.trigger = c.trigger;
      s.layer = c.layer;
    }
    return s;
  };
  const Side a = side(p0);
  const Side b = side(p1);
  if (!settings.LayersCollide(a.layer, b.layer)) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  // Two solids meet when one of them can be pushed, or when a kinematic body
  // sweeps into a frozen one.
  auto moves = [](const PhysicsBody* body) { return body && !body->kinematic && !body->frozen; };
  if (moves(a.body) || moves(b.body)) return true;
  return a.body && b.body &&
         ((a.body->kinematic && b.body->frozen) || (b.body->kinematic && a.body->frozen));
}

Physics::Impl::Dispatcher::Dispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
  setNearCallback(&NearCallback);
}

bool Physics::Impl::Dispatcher::needsCollision(const btCollisionObject* a,
                                               const btCollisionObject* b) {
  return IsTrigger(a) || IsTrigger(b) || btCollisionDispatcher::needsCollision(a, b);
}

void Physics::Impl::Dispatcher::NearCallback(btBroadphasePair& pair,
                                             btCollisionDispatcher& dispatcher,
                                             const btDispatcherInfo& info) {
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
    static_cast<btGhostObject&>(o0).addOverlappingObjectInternal(p1, p0);
    if (auto* nearTriggers = NearTriggersOf(o1)) nearTriggers->push_back(RecordOf(o0));
  }
  if (IsTrigger(&o1)) {
    static_cast<btGhostObject&>(o1).addOverlappingObjectInternal(p0, p1);
    if (auto* nearTriggers = NearTriggersOf(o0)) nearTriggers->push_back(RecordOf(o1));
  }
  return nullptr;
}

void* Physics::Impl::TriggerPairs::removeOverlappingPair(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1,
                                                         btDispatcher* dispatcher) {
  auto& o0 = *static_cast<btCollisionObject*>(p0->m_clientObject);
  auto& o1 = *static_cast<btCollisionObject*>(p1->m_clientObject);
  auto forget = [](std::vector<PhysicsCollider*>* list, PhysicsCollider* trigger) {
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
  if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
  if (x.b->order != y.b->order) return x.b->order < y.b->order;
  if (x.b->serial != y.b->serial) return x.b->serial < y.b->serial;
  return x.trigger < y.trigger;
}

// ---------------------------------------------------------------- set-up

Physics::Impl::Impl(World& world)
    : world_(world),
      filter_(world.settings()),
      dispatcher_(&config_),
      dynamics_(&dispatcher_, &broadphase_, &solver_, &config_),
      gravity_(0, -9.81f, 0),
      layerMatrix_(world.settings().collisionMask) {
  btOverlappingPairCache* pairs = broadphase_.getOverlappingPairCache();
  pairs->setOverlapFilterCallback(&filter_);
  pairs->setInternalGhostPairCallback(&triggerPairs_);
  // Sleeping and static objects keep their bounds until we move them.
  dynamics_.setForceUpdateAllAabbs(false);
  dynamics_.setGravity(gravity_);
}

Physics::Impl::~Impl() {
  for (const auto& b : bodies_) {
    TakeOut(*b);
    if (b->rigidbody) {
      b->rigidbody->body_ = nullptr;
      b->rigidbody->physics_ = nullptr;
    }
  }
  for (const auto& c : colliders_) {
    if (c->object) dynamics_.removeCollisionObject(c->object.get());
    if (c->collider) {
      c->collider->record_ = nullptr;
      c->collider->physics_ = nullptr;
    }
  }
}

Vec3 Physics::Impl::gravity() const { return FromBt(gravity_); }

void Physics::Impl::SetGravity(Vec3 gravity) {
  gravity_ = ToBt(gravity);
  dynamics_.setGravity(gravity_);
  // Bullet only tells the bodies that are awake.
  for (const auto& b : bodies_) {
    if (!b->body || !b->rigidbody || b->kinematic || !b->rigidbody->useGravity_) continue;
    b->body->setGravity(gravity_);
    if (!b->frozen) b->body->activate();
  }
}

// ---------------------------------------------------------------- registration

void Physics::Impl::Register(Rigidbody& rigidbody) {
  auto record = std::make_unique<PhysicsBody>();
  PhysicsBody& b = *record;
  b.rigidbody = &rigidbody;
  b.transform = &rigidbody.transform();
  rigidbody.body_ = &b;
  bodies_.push_back(std::move(record));
  Queue(b);
  // Colliders on its object and below may belong to it now.
  for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>())
    if (c->record_) Queue(*c->record_);
}

void Physics::Impl::Unregister(Rigidbody& rigidbody) {
  PhysicsBody& b = *rigidbody.body_;
  rigidbody.body_ = nullptr;
  b.rigidbody = nullptr;
  for (PhysicsCollider* c : b.solids) Queue(*c);
  for (PhysicsCollider* c : b.triggers) Queue(*c);
  Queue(b);
  anyGone_ = true;
}

void Physics::Impl::Register(Collider& collider) {
  auto record = std::make_unique<PhysicsCollider>();
  if (collider.order_ == 0) collider.order_ = ++lastOrder_;
  record->collider = &collider;
  record->order = collider.order_;
  record->serial = ++serial_;
  collider.record_ = record.get();
  Queue(*record);
  colliders_.push_back(std::move(record));
}

void Physics::Impl::Unregister(Collider& collider) {
  PhysicsCollider& c = *collider.record_;
  collider.record_ = nullptr;
  c.collider = nullptr;
  // Its pairs end here, without an event.
  for (const PhysicsCollider::Link& link : std::exchange(c.links, {}))
    Unlink(Ordered(&c, link.other, link.trigger));
  Queue(c);
  anyGone_ = true;
}

void Physics::Impl::Queue(PhysicsBody& b) {
  TakeOut(b);
  if (b.queued) return;
  b.queued = true;
  pendingBodies_.push_back(&b);
}

void Physics::Impl::Queue(PhysicsCollider& c) {
  if (c.queued) return;
  c.queued = true;
  pendingColliders_.push_back(&c);
}

// Everything about the body, its shapes included, is taken in again.
void Physics::Impl::Requeue(PhysicsBody& b) {
  Queue(b);
  for (PhysicsCollider* c : b.solids) Queue(*c);
  for (PhysicsCollider* c : b.triggers) Queue(*c);
}

void Physics::Impl::Watch(PhysicsCollider& c, bool watch) {
  if (watch == (c.watchIndex >= 0)) return;
  if (watch) {
    c.watchIndex = static_cast<int>(watched_.size());
    watched_.push_back(&c);
    return;
  }
  PhysicsCollider* last = watched_.back();
  watched_[static_cast<size_t>(c.watchIndex)] = last;
  last->watchIndex = c.watchIndex;
  watched_.pop_back();
  c.watchIndex = -1;
}

void Physics::Impl::WantsTarget(PhysicsBody& b) {
  if (!b.movePosition && !b.moveRotation) targets_.push_back(&b);
}

void Physics::Impl::TakeOut(PhysicsBody& b) {
  if (!b.inWorld) return;
  dynamics_.removeRigidBody(b.body.get());
  b.inWorld = false;
}

PhysicsBody* Physics::Impl::FindBody(const Collider& collider) const {
  for (const GameObject* go = &collider.gameObject(); go; go = go->parent())
    if (const Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->body_) return rb->body_;
  return nullptr;
}

// ---------------------------------------------------------------- building

void Physics::Impl::ProcessPending() {
  // Colliders first: they decide which bodies must be rebuilt.
  const std::vector<PhysicsCollider*> colliders = Spread(std::move(pendingColliders_));
  pendingColliders_.clear();
  for (PhysicsCollider* c : colliders) {
    c->queued = false;
    Detach(*c);
    if (c->collider) Attach(*c);
  }
  const std::vector<PhysicsBody*> bodies = Spread(std::move(pendingBodies_));
  pendingBodies_.clear();
  for (PhysicsBody* b : bodies) {
    b->queued = false;
    if (b->rigidbody) Build(*b);
  }
  if (!anyGone_) return;
  anyGone_ = false;
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const PhysicsBody* b) { return !b->rigidbody; }),
                 targets_.end());
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                               [](const std::unique_ptr<PhysicsBody>& b) { return !b->rigidbody; }),
                bodies_.end());
  colliders_.erase(
      std::remove_if(colliders_.begin(), colliders_.end(),
                     [](const std::unique_ptr<PhysicsCollider>& c) { return !c->collider; }),
      colliders_.end());
}

void Physics::Impl::Detach(PhysicsCollider& c) {
  if (c.object) {
    dynamics_.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  if (PhysicsBody* b = c.body) {
    std::vector<PhysicsCollider*>& list = c.trigger ? b->triggers : b->solids;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    // Out of the world before its compound loses the shape.
    if (!c.trigger) Queue(*b);
    c.body = nullptr;
  }
  c.onBodyObject = false;
  c.shape.reset();
  Watch(c, false);
}

void Physics::Impl::Attach(PhysicsCollider& c) {
  const Collider& collider = *c.collider;
  const Transform& t = collider.transform();
  c.trigger = collider.isTrigger_;
  c.layer = LayerIndex(collider.gameObject().layer());
  c.version = t.HierarchyVersion();
  c.scale = t.lossyScale();
  c.shape = MakeShape(collider.shape(), c.scale);
  c.body = FindBody(collider);
  MarkChanged(c);
  btTransform pose = ShapePose(collider);
  if (c.body) {
    const Transform& bodyTransform = c.body->rigidbody->transform();
    c.onBodyObject = &bodyTransform == &t;
    // One on the body's own object moves with the body and is seen through it.
    Watch(c, !c.onBodyObject);
    c.offset = Offset(bodyTransform, collider);
    if (!c.trigger) {
      c.body->solids.push_back(&c);
      Queue(*c.body);
      return;
    }
    c.body->triggers.push_back(&c);
    pose = Pose(bodyTransform) * c.offset;
  } else {
    Watch(c, true);
  }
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
  object.setWorldTransform(pose);
  object.setUserIndex(c.trigger ? kTriggerObject : kStaticObject);
  object.setUserPointer(&c);
  if (c.trigger) {
    dynamics_.addCollisionObject(&object, kTriggerGroup, btBroadphaseProxy::AllFilter);
    // Never simulated: we move it and test it ourselves.
    object.forceActivationState(DISABLE_SIMULATION);
  } else {
    dynamics_.addRigidBody(static_cast<btRigidBody*>(&object));
  }
  dynamics_.updateSingleAabb(&object);
}

void Physics::Impl::Build(PhysicsBody& b) {
  Rigidbody& rb = *b.rigidbody;
  const Transform& t = rb.transform();
  TakeOut(b);
  const bool kinematic = rb.isKinematic_;
  const bool frozen =
      !kinematic && (rb.constraints_ & Rigidbody::FreezeAll) == Rigidbody::FreezeAll;
  const bool fresh = !b.body || b.kinematic;  // no velocity of its own to keep

  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = &noShape_;
  b.frame.setIdentity();
  if (b.solids.size() == 1) {
    shape = b.solids[0]->shape.get();
    b.frame = b.solids[0]->offset;
  } else if (b.solids.size() > 1) {
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (PhysicsCollider* c : b.solids) compound->addChildShape(c->offset, c->shape.get());
    shape = compound.get();
  }
  b.toObject = b.frame.inverse();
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

  b.kinematic = kinematic;
  b.frozen = frozen;
  b.layer = LayerIndex(rb.gameObject().layer());
  b.version = t.HierarchyVersion();
  b.scale = t.lossyScale();
  dynamics_.addRigidBody(&body);
  body.setGravity(falls ? gravity_ : btVector3(0, 0, 0));
  b.inWorld = true;
  Wake(b);
  MarkChanged(b);
  FollowBody(b);
}

void Physics::Impl::FollowBody(PhysicsBody& b) {
  const btTransform pose = ObjectPose(b);
  for (PhysicsCollider* c : b.triggers) {
    if (!c->object) continue;
    c->object->setWorldTransform(pose * c->offset);
    dynamics_.updateSingleAabb(c->object.get());
  }
}

// ---------------------------------------------------------------- the step

void Physics::Impl::MarkChanged(PhysicsBody& b) {
  if (b.changedStep == step_) return;
  b.changedStep = step_;
  changedBodies_.push_back(&b);
}

void Physics::Impl::MarkChanged(PhysicsCollider& c) {
  if (c.changedStep == step_) return;
  c.changedStep = step_;
  changedColliders_.push_back(&c);
}

bool Physics::Impl::Changed(const PhysicsCollider& c) const {
  return c.changedStep == step_ || (c.body && c.body->changedStep == step_);
}

bool Physics::Impl::Changed(const btCollisionObject& o) const {
  if (const PhysicsBody* b = BodyOf(o)) return b->changedStep == step_;
  return Changed(*RecordOf(o));
}

void Physics::Impl::Step(float dt) {
  ++step_;
  time_ += dt;
  changedBodies_.clear();
  changedColliders_.clear();
  if (world_.settings().collisionMask != layerMatrix_) {
    // Bullet filters a pair once, when it forms, so every object is added anew.
    layerMatrix_ = world_.settings().collisionMask;
    for (const auto& b : bodies_)
      if (b->rigidbody) Queue(*b);
    for (const auto& c : colliders_) Queue(*c);
  }
  TakeInTransforms();
  ProcessPending();
  ApplyTargets();
  dynamics_.stepSimulation(dt, 0);
  WriteBack();
  FindPairs();
  for (const Pair& p : exits_) Deliver(EventKind::TriggerExit, p);
  for (const Pair& p : enters_)
    Deliver(p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
}

// What game code did to the transforms since the last step.
void Physics::Impl::TakeInTransforms() {
  for (const auto& record : bodies_) {
    PhysicsBody& b = *record;
    if (!b.inWorld) continue;  // rebuilt from its transform anyway
    const Transform& t = *b.transform;
    const uint64_t version = t.HierarchyVersion();
    if (LayerIndex(t.gameObject().layer()) != b.layer ||
        (version != b.version && !Approx(t.lossyScale(), b.scale))) {
      Requeue(b);
      continue;
    }
    if (version != b.version) {
      b.version = version;
      const btTransform pose = Pose(t) * b.frame;
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      Moved(b);
    }
    if (!b.frozen && b.body->isActive()) MarkChanged(b);
  }
  for (size_t i = 0; i < watched_.size(); ++i) {
    PhysicsCollider& c = *watched_[i];
    if (!c.collider || c.queued) continue;
    const Transform& t = c.collider->transform();
    if (LayerIndex(c.collider->gameObject().layer()) != c.layer) {
      Queue(c);
      continue;
    }
    const uint64_t version = t.HierarchyVersion();
    if (version == c.version) continue;
    if (FindBody(*c.collider) != c.body || !Approx(t.lossyScale(), c.scale) ||
        (c.body && !SamePose(Offset(c.body->rigidbody->transform(), *c.collider), c.offset))) {
      Queue(c);
      continue;
    }
    c.version = version;
    if (c.body) continue;  // moved along with its body
    // A static collider was moved.
    btCollisionObject& object = *c.object;
    btVector3 oldMin, oldMax;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), oldMin, oldMax);
    object.setWorldTransform(ShapePose(*c.collider));
    dynamics_.updateSingleAabb(&object);
    MarkChanged(c);
    if (!c.trigger) WakeAround(object, oldMin, oldMax);
  }
}

// Bodies that rested on or against a static collider that moved away.
void Physics::Impl::WakeAround(const btCollisionObject& o, const btVector3& oldMin,
                               const btVector3& oldMax) {
  btVector3 min, max;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  min.setMin(oldMin);
  max.setMax(oldMax);
  Overlaps overlaps(overlaps_);
  broadphase_.aabbTest(min, max, overlaps);
  for (btCollisionObject* other : overlaps_)
    if (Movable(*other)) other->activate();
}

void Physics::Impl::Moved(PhysicsBody& b) {
  if (b.frozen) {
    dynamics_.updateSingleAabb(b.body.get());  // Bullet updates only what it simulates
    Wake(b);
  } else {
    b.body->activate(true);
  }
  b.movedStep = step_;
  MarkChanged(b);
  FollowBody(b);
}

bool Physics::Impl::Sleeping(const PhysicsBody& b) const {
  if (!b.inWorld) return false;
  return b.frozen ? time_ >= b.sleepsAt : !b.body->isActive();
}

// A frozen body sleeps after as long at rest as Bullet lets its bodies rest.
void Physics::Impl::Wake(PhysicsBody& b) {
  if (b.frozen) {
    b.sleepsAt = time_ + gDeactivationTime;
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
  }
}

void Physics::Impl::ApplyTargets() {
  for (PhysicsBody* b : targets_) {
    btRigidBody& body = *b->body;
    btTransform target = ObjectPose(*b);
    if (b->movePosition) target.setOrigin(ToBt(*b->movePosition));
    if (b->moveRotation) target.setRotation(ToBt(*b->moveRotation));
    b->movePosition.reset();
    b->moveRotation.reset();
    const btTransform pose = target * b->frame;
    body.setWorldTransform(pose);
    // A kinematic body keeps its last pose as the start of the sweep, from which
    // Bullet derives its speed; any other is simply put there.
    if (!b->kinematic) body.setInterpolationWorldTransform(pose);
    b->targetApplied = true;
    Moved(*b);
  }
  targets_.clear();
}

void Physics::Impl::WriteBack() {
  written_.clear();
  auto write = [this](PhysicsBody& b) {
    b.targetApplied = false;
    const btTransform pose = ObjectPose(b);
    b.transform->SetPosition(FromBt(pose.getOrigin()));
    b.transform->SetRotation(FromBt(pose.getRotation()));
    written_.push_back(&b);
  };
  // Bullet simulates only the dynamic bodies, and may have woken any of them.
  const btAlignedObjectArray<btRigidBody*>& dynamic = dynamics_.getNonStaticRigidBodies();
  for (int i = 0; i < dynamic.size(); ++i) {
    btRigidBody* body = dynamic[i];
    PhysicsBody& b = *BodyOf(*body);
    if (body->isActive()) MarkChanged(b);
    if (b.changedStep == step_) write(b);
  }
  // Kinematic and frozen bodies only move, or wake, when game code says so.
  for (size_t i = 0; i < changedBodies_.size(); ++i) {
    PhysicsBody& b = *changedBodies_[i];
    if (!b.inWorld || !(b.kinematic || b.frozen)) continue;
    if (b.kinematic && b.movedStep != step_ && b.body->isActive()) {
      // Not moved in this step: it rests until game code moves it again.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
      b.body->setActivationState(ISLAND_SLEEPING);
    }
    if (b.targetApplied) write(b);
  }
  // Only once every pose is written: a body may sit below another one.
  for (PhysicsBody* b : written_) {
    b->version = b->transform->HierarchyVersion();
    for (const std::vector<PhysicsCollider*>* list : {&b->solids, &b->triggers})
      for (PhysicsCollider* c : *list)
        if (c->collider && !c->onBodyObject)
          c->version = c->collider->transform().HierarchyVersion();
    // A contact can push a body out of the bounds Bullet swept for it.
    if (!b->kinematic && !b->frozen) dynamics_.updateSingleAabb(b->body.get());
    FollowBody(*b);
  }
}

// ---------------------------------------------------------------- pairs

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

void Physics::Impl::TestTrigger(PhysicsCollider& trigger, btCollisionObject& other) {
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
                                        const std::vector<PhysicsCollider*>& nearTriggers) {
  for (PhysicsCollider* trigger : nearTriggers)
    if (trigger->testedStep != step_) TestTrigger(*trigger, solid);
}

// Whether two touching solids can still meet and are within Bullet's contact
// distance by their bounds. A compound drops its contacts the moment the bounds
// of a child and the other shape stop overlapping, which a resting body does on
// and off.
bool Physics::Impl::Near(const PhysicsCollider& a, const PhysicsCollider& b) const {
  auto proxy = [](const PhysicsCollider& c) -> btBroadphaseProxy* {
    if (c.body) return c.body->inWorld ? c.body->body->getBroadphaseHandle() : nullptr;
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
    if (b->inWorld) TestAgainstTriggers(*b->body, b->nearTriggers);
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

// ---------------------------------------------------------------- events

void Physics::Impl::Deliver(EventKind kind, const Pair& pair) {
  DeliverTo(kind, *pair.a, *pair.b, pair.point);
  DeliverTo(kind, *pair.b, *pair.a, pair.point);
}

void Physics::Impl::DeliverTo(EventKind kind, PhysicsCollider& self, PhysicsCollider& other,
                              Vec3 point) {
  if (!self.collider || !other.collider) return;
  GameObject& object = self.collider->gameObject();
  std::vector<Ref<Component>> targets;
  for (const auto& component : object.components()) targets.emplace_back(component.get());
  const Rigidbody* body = self.body ? self.body->rigidbody : nullptr;
  if (body && &body->gameObject() != &object)
    for (const auto& component : body->gameObject().components())
      targets.emplace_back(component.get());
  for (const Ref<Component>& target : targets) {
    // A callback may have ended either side.
    if (!self.collider || !other.collider) return;
    Component* component = target.get();
    if (!component) continue;
    switch (kind) {
      case EventKind::TriggerExit:
        component->OnTriggerExit(*other.collider);
        break;
      case EventKind::TriggerEnter:
        component->OnTriggerEnter(*other.collider);
        break;
      case EventKind::CollisionEnter: {
        Collision collision;
        collision.collider = other.collider;
        collision.rigidbody = other.body ? other.body->rigidbody : nullptr;
        collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject()
                                                   : &other.collider->gameObject();
        collision.point = point;
        component->OnCollisionEnter(collision);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- facade

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {}

Physics::~Physics() = default;

Vec3 Physics::gravity() const { return impl_->gravity(); }

void Physics::SetGravity(Vec3 gravity) { impl_->SetGravity(gravity); }

void Physics::FixedStep(float dt) { impl_->Step(dt); }

void RegisterPhysicsTypes(TypeRegistry& types) {
  types.Add<Rigidbody>();
  types.Add<BoxCollider>();
  types.Add<SphereCollider>();
  types.Add<CapsuleCollider>();
}

}  // namespace Platform
