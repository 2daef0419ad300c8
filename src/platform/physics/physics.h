#pragma once

#include <memory>

#include "platform/math/vec.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"

namespace Platform {

class TypeRegistry;

// The rigid-body world behind Rigidbody and the colliders. Each fixed step it
// takes in what game code changed (teleports through the transform, moved
// parents, MovePosition/MoveRotation), advances the simulation by exactly one
// step, writes the moving bodies' poses back to their transforms and then raises
// the trigger exit, trigger enter and collision enter events of that step, in
// that order, each kind in the creation order of the colliders. Pairs follow
// the layer collision matrix of the project settings. It serves the components
// enabled after it was added to the world.
class Physics : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Physics; }
  explicit Physics(World& world);
  ~Physics() override;

  Vec3 gravity() const;
  void SetGravity(Vec3 gravity);

  void FixedStep(float dt) override;
  void AfterActivation() override;

 private:
  friend class Rigidbody;
  friend class Collider;
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace Platform
