/*
 * Connects collider components to the physics. Enabling registers a collider and gives it a
 * record; a setter stores its value and queues that record, to be taken in during a later physics
 * step. A null record_ means not registered, and the calls into the physics from here test it
 * first, apart from registration itself.
 */
#include "platform/physics/collider.h"

#include "platform/content/fields.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"

namespace Platform {

namespace {
// World units a collider's shape may reach from its object: far beyond any
// level, well inside what the physics handles.
constexpr double kMaxExtent = 1000;
}  // namespace

void Collider::Describe(Fields<Collider>& f) {
  f.field("isTrigger", &Collider::isTrigger_)
      .field("excludeLayers", &Collider::excludeLayers_)
      .field("center", &Collider::center_, Range::Between(-kMaxExtent, kMaxExtent));
}

Collider::~Collider() {
  // Still registered if OnDisable has not run. The derived part is already destroyed here, so
  // Unregister must not call shape().
  if (record_) physics_->impl_->Unregister(*this);
}

void Collider::OnEnable() {
  physics_ = world().Get<Physics>();
  // Without a Physics in the world record_ stays null, and later changes only store their values.
  if (physics_) physics_->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (record_) physics_->impl_->Unregister(*this);
}

void Collider::Changed() {
  // A record already queued is not added twice, so several setters between steps cost one entry.
  // An unregistered collider needs nothing, as Register queues it.
  if (record_) physics_->impl_->Queue(*record_);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  Changed();
}

void Collider::SetExcludeLayers(uint32_t layers) {
  if (excludeLayers() == layers) return;
  // Layer 31 lands in the sign bit; excludeLayers() casts back to the same mask.
  excludeLayers_ = static_cast<int>(layers);
  Changed();
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object. A disabled Rigidbody is passed over, so an enabled one
  // further up can still be found.
  for (const GameObject* go = &gameObject(); go; go = go->parent())
    if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

void BoxCollider::Describe(Fields<BoxCollider>& f) {
  f.field("size", &BoxCollider::size_, Range::Between(0, kMaxExtent));
}

Collider::Shape BoxCollider::shape() const {
  // Fields of other kinds keep their defaults, so read them according to kind.
  Shape s;
  s.kind = Shape::Kind::Box;
  s.size = size_;
  return s;
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  Changed();
}

void SphereCollider::Describe(Fields<SphereCollider>& f) {
  f.field("radius", &SphereCollider::radius_, Range::Between(0, kMaxExtent));
}

Collider::Shape SphereCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.radius = radius_;
  return s;
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  Changed();
}

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
  f.field("radius", &CapsuleCollider::radius_, Range::Between(0, kMaxExtent))
      .field("height", &CapsuleCollider::height_, Range::Between(0, kMaxExtent))
      .field("direction", &CapsuleCollider::direction_, Range::Between(0, 2));
}

Collider::Shape CapsuleCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.radius = radius_;
  // Height includes both round ends: the default radius 0.5 and height 2 leave a straight part of
  // 1.
  s.height = height_;
  s.direction = direction_;
  return s;
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  Changed();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  Changed();
}

void CapsuleCollider::SetDirection(int direction) {
  direction_ = direction;
  Changed();
}

}  // namespace Platform
