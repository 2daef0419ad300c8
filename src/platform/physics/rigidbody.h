#pragma once

#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace Platform {

class Physics;
struct PhysicsBody;

// A body the physics moves. Its solid colliders (on its object, and on
// descendants that have no Rigidbody of their own) form one rigid shape, whose
// pose is its object's transform. Its centre of mass is the centre of its
// collider, or its object's origin when it has several.
//
// A kinematic body is moved only by game code: MovePosition/MoveRotation sweep
// it into what it passes, setting its transform teleports it. A fully frozen
// body (every constraint bit) is a dynamic body nothing can move: it meets
// moving and kinematic bodies, and, like a static collider, never meets static
// colliders or other fully frozen bodies. Left alone it falls asleep, so a
// level full of standing dominoes costs little per step.
class Rigidbody : public Reflect<Rigidbody> {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void Describe(Fields<Rigidbody>& f);

  // Bits of constraints(). Freezing acts along the world axes.
  enum Constraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };

  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  int constraints() const { return constraints_; }
  void SetConstraints(int constraints);
  // The speed falls by a factor of e^-drag each second.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);

  // Frozen axes are masked out. Setting them does nothing to a kinematic body,
  // whose speed comes from its moves.
  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  // Radians per second about each world axis.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 angularVelocity);

  // The body's pose in the physics, which the transform shows after each step.
  Vec3 position() const;
  Quat rotation() const;
  // Applied in the next physics step: a kinematic body travels there (and its
  // transform follows), a dynamic body is put there keeping its velocity.
  // Without a physics world the transform is set at once.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;

  void Changed();

  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  int constraints_ = FreezeNone;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  // Kept until the body exists in the physics.
  Vec3 velocity_;
  Vec3 angularVelocity_;

  Physics* physics_ = nullptr;
  PhysicsBody* body_ = nullptr;
};

}  // namespace Platform
