// Trigger and collision events to the components of both sides.

#include "platform/physics/physics_objects.h"

namespace Platform {

// Each pair is told twice, to side a about b and then to b about a, with the same point. A side's
// receivers are the components on the collider's own object, followed by those on its body's
// object when that is another one. Once a callback unregisters either collider, the rest of the
// pair's calls fall away, on both sides.
void Physics::Impl::Deliver(EventKind kind, const Pair& pair) {
  DeliverTo(kind, *pair.a, *pair.b, pair.point);
  DeliverTo(kind, *pair.b, *pair.a, pair.point);
}

void Physics::Impl::DeliverTo(EventKind kind, PhysicsCollider& self, PhysicsCollider& other,
                              Vec3 point) {
  if (!self.collider || !other.collider) return;
  GameObject& object = self.collider->gameObject();
  // Gathered before the first call, so a callback that adds or removes components does not disturb
  // the loop.
  std::vector<Ref<Component>> targets;
  for (Component* component : object.components()) targets.emplace_back(component);
  const Rigidbody* body = self.body ? self.body->rigidbody : nullptr;
  if (body && &body->gameObject() != &object)
    for (Component* component : body->gameObject().components()) targets.emplace_back(component);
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
        // A collider on a child of its body's object reports the body's object here.
        collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject()
                                                   : &other.collider->gameObject();
        collision.point = point;
        component->OnCollisionEnter(collision);
        break;
      }
    }
  }
}

}  // namespace Platform
