#pragma once

#include <cstdint>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"

namespace Platform {

class GameObject;
class Physics;
class Rigidbody;
struct PhysicsCollider;

// The other side of a contact, as a collision callback sees it.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;    // the one the other collider belongs to, if any
  GameObject* gameObject = nullptr;  // that body's object, else the collider's
  Vec3 point;                        // where they touch, in world space
};

// A shape that takes part in the physics while its component is enabled and its
// object active. Without a Rigidbody on its object or an ancestor it is static.
// A trigger reports overlaps instead of colliding; a trigger event needs a
// Rigidbody on at least one side, and two colliders of one Rigidbody never pair.
// The layer matrix applies to a trigger's own object and to a body's object for
// all of that body's solid colliders.
//
// Events come after the physics step and go to every component of the
// collider's object, and of its Rigidbody's object when that is another one.
// They also reach disabled components, which decide themselves whether to act.
// A collider that is disabled or destroyed leaves its pairs without an exit
// event.
class Collider : public Reflect<Collider> {
 public:
  static constexpr const char* kTypeName = "Collider";
  static void Describe(Fields<Collider>& f);

  // The shape before the transform's scale is applied.
  struct Shape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 size;          // box
    float radius = 0;   // sphere, capsule
    float height = 0;   // capsule, end to end
    int direction = 1;  // capsule axis: 0, 1, 2 for X, Y, Z
  };
  virtual Shape shape() const = 0;

  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // A trigger never meets colliders on these layers (bit i: layer i), whatever
  // the layer matrix allows; solid colliders follow their layer alone.
  // Kept as a signed int, as the content writes it.
  uint32_t excludeLayers() const { return static_cast<uint32_t>(excludeLayers_); }
  void SetExcludeLayers(uint32_t layers);
  // Centre of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);

  // The Rigidbody on this object or its nearest ancestor, if any.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // A shape field changed.
  void Changed();

 private:
  friend class Physics;

  bool isTrigger_ = false;
  int excludeLayers_ = 0;
  Vec3 center_;

  uint64_t order_ = 0;  // creation order, which orders the events
  Physics* physics_ = nullptr;
  PhysicsCollider* record_ = nullptr;
};

class BoxCollider : public Reflect<BoxCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void Describe(Fields<BoxCollider>& f);

  Shape shape() const override;
  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);

 private:
  Vec3 size_ = Vec3::One();
};

class SphereCollider : public Reflect<SphereCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  static void Describe(Fields<SphereCollider>& f);

  Shape shape() const override;
  float radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

// A cylinder with round ends along one local axis; height counts the ends.
class CapsuleCollider : public Reflect<CapsuleCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  static void Describe(Fields<CapsuleCollider>& f);

  Shape shape() const override;
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int direction);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace Platform
