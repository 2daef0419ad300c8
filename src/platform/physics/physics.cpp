#include "platform/physics/physics.h"

#include <utility>

#include "platform/content/asset_database.h"
#include "platform/physics/physics_objects.h"

namespace Platform {

// ---------------------------------------------------------------- set-up

Physics::Impl::Impl(World& world)
    : world_(world),
      filter_(world.settings()),
      dispatcher_(&config_),
      broadphase_(*this),
      dynamics_(&dispatcher_, &broadphase_, &solver_, &config_, awakeKinematic_),
      gravity_(0, -9.81f, 0),
      layerMatrix_(world.settings().collisionMask) {
  btOverlappingPairCache* pairs = broadphase_.getOverlappingPairCache();
  pairs->setOverlapFilterCallback(&filter_);
  pairs->setInternalGhostPairCallback(&triggerPairs_);
  // Sleeping and static objects keep their bounds until we move them.
  dynamics_.setForceUpdateAllAabbs(false);
  // A proxy that comes to rest rejoins the tree of resting ones; Bullet would
  // then rebuild a share of that whole tree every step for a hundred steps.
  broadphase_.m_fupdates = 0;
  dynamics_.setGravity(gravity_);
  world.WatchChanges();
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
    if (Resting(c->rest)) resting_.Remove(c->rest);
    if (c->object) Leave(*c->object);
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

namespace {

// Room in each list for every record: an unload lets go of tens of thousands at once, and a
// list outgrown then or in the step after it would have the allocator sweep all the small
// memory freed before.
template <class... Lists>
void MakeRoom(size_t records, Lists&... lists) {
  ((lists.capacity() < records ? lists.reserve(records) : void()), ...);
}

}  // namespace

void Physics::Impl::Register(Rigidbody& rigidbody) {
  PhysicsBody& b = bodies_.Add();
  b.rigidbody = &rigidbody;
  b.rest.body = &b;
  b.transform = &rigidbody.transform();
  rigidbody.body_ = &b;
  MakeRoom(bodies_.capacity(), goneBodies_, pendingBodies_, buildingBodies_);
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
  goneBodies_.push_back(&b);
}

void Physics::Impl::Register(Collider& collider) {
  PhysicsCollider& c = colliders_.Add();
  if (collider.order_ == 0) collider.order_ = ++lastOrder_;
  c.collider = &collider;
  c.rest.collider = &c;
  c.order = collider.order_;
  c.serial = ++serial_;
  collider.record_ = &c;
  Queue(c);
  MakeRoom(colliders_.capacity(), goneColliders_, pendingColliders_, buildingColliders_);
}

void Physics::Impl::Unregister(Collider& collider) {
  PhysicsCollider& c = *collider.record_;
  collider.record_ = nullptr;
  c.collider = nullptr;
  // Its pairs end here, without an event.
  const auto links = std::move(c.links);
  c.links.clear();
  for (const PhysicsCollider::Link& link : links) Unlink(Ordered(&c, link.other, link.trigger));
  Queue(c);
  goneColliders_.push_back(&c);
}

void Physics::Impl::Queue(PhysicsBody& b) {
  TakeOut(b);
  if (b.queued) return;
  b.queued = true;
  pendingBodies_.push_back(&b);
}

void Physics::Impl::Queue(PhysicsCollider& c) {
  // What waits to be rebuilt is not left where something moving could find it.
  if (Resting(c.rest)) resting_.Remove(c.rest);
  if (c.body && Resting(c.body->rest)) Queue(*c.body);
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

void Physics::Impl::WantsTarget(PhysicsBody& b) {
  if (!b.movePosition && !b.moveRotation) targets_.push_back(&b);
}

void Physics::Impl::TakeOut(PhysicsBody& b) {
  if (!b.inWorld) return;
  if (Resting(b.rest)) {
    resting_.Remove(b.rest);
  } else {
    SetAwake(b, false);
    Leave(*b.body);
  }
  b.inWorld = false;
}

PhysicsBody* Physics::Impl::FindBody(const Collider& collider) const {
  for (const GameObject* go = &collider.gameObject(); go; go = go->parent())
    if (const Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->body_) return rb->body_;
  return nullptr;
}

void Physics::Impl::Step(float dt) {
  ++step_;
  time_ += dt;
  stepping_ = true;
  waitForStep_ = false;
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
  stepping_ = false;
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
