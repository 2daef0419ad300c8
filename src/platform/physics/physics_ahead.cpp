// What game code makes at rest settles when it is made: a standing domino put in
// its slot, or a chain of them, leaves the next step nothing to build.

#include "platform/physics/physics_objects.h"

namespace Platform {

void Physics::AfterActivation() { impl_->SettleNew(); }

// Whether everything waiting for the step can settle without Bullet: static
// colliders and frozen bodies Bullet never held, with colliders of their own
// that have no Bullet object; records let go of only wait to be dropped.
bool Physics::Impl::SettlesAhead() const {
  for (const PhysicsBody* b : pendingBodies_)
    if (b->rigidbody && (b->body || !Frozen(*b->rigidbody))) return false;
  for (const PhysicsCollider* c : pendingColliders_) {
    if (c->object || c->body) return false;
    if (!c->collider) continue;
    const PhysicsBody* b = FindBody(*c->collider);
    if (b && (!b->queued || b->body || !Frozen(*b->rigidbody))) return false;
  }
  return true;
}

// Built as the next step would build them, and only if all of them rest in the
// grid: anything near that Bullet holds, or two of them that could meet, and
// they all wait for the step, so what comes into Bullet comes in the order and
// the step it always did.
void Physics::Impl::SettleNew() {
  if (stepping_ || waitForStep_) return;
  if (pendingColliders_.empty() && pendingBodies_.empty()) return;
  PruneContests();
  if (!SettlesAhead()) {
    waitForStep_ = true;
    return;
  }
  const std::vector<PhysicsCollider*> colliders = pendingColliders_;
  const std::vector<PhysicsBody*> bodies = pendingBodies_;
  // A frozen body's rest counts from the step that would have built it.
  const double now = time_;
  time_ += world_.time().fixedDeltaTime;
  ahead_ = true;
  refused_ = false;
  BuildPending();
  ahead_ = false;
  time_ = now;
  if (!refused_) {
    // Their later moves and changes reach the physics like anything else's.
    for (const PhysicsCollider* c : colliders)
      if (c->collider) world_.TookIn(c->collider->gameObject());
    for (const PhysicsBody* b : bodies)
      if (b->rigidbody) world_.TookIn(b->rigidbody->gameObject());
    // Outside a step no event is pending that could still name them.
    DropGone();
    return;
  }
  TakeBackAhead(colliders, bodies);
  waitForStep_ = true;
}

void Physics::Impl::TakeBackAhead(const std::vector<PhysicsCollider*>& colliders,
                                  const std::vector<PhysicsBody*>& bodies) {
  // Bodies first: one whose box was refused is neither in the grid nor in Bullet.
  for (PhysicsBody* b : bodies) {
    if (Resting(b->rest)) resting_.Remove(b->rest);
    b->inWorld = false;
    b->queued = true;
  }
  for (PhysicsCollider* c : colliders) {
    Detach(*c);
    c->queued = true;
  }
  pendingColliders_ = colliders;
  pendingBodies_ = bodies;
}

}  // namespace Platform
