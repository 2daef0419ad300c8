/*
 * Derives world values by recursing up the parent chain on each read, caching nothing. World
 * setters convert into the parent's space and then use the local setters, whose Touch bumps the
 * version and notifies the owner.
 */
#include "platform/scene/transform.h"

#include "platform/scene/game_object.h"

namespace Platform {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localPosition_ + localRotation_ * Scale(localScale_, local);
  return parent() ? parent()->TransformPoint(p) : p;
}

Vec3 Transform::position() const {
  return parent() ? parent()->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  return parent() ? parent()->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent() ? Scale(parent()->lossyScale(), localScale_) : localScale_;
}

// Undoes the outermost ancestor first, then translation, rotation and scale here, the reverse of
// TransformPoint.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Vec3 inParent = parent() ? parent()->InverseTransformPoint(world) : world;
  const Vec3 unrotated = Inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to zero gives 0 instead of dividing by zero.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent() ? parent()->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent() ? Inverse(parent()->rotation()) * q : q);
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 forward = target - position();
  // Within about 1e-6 units there is no usable direction, so the rotation stays.
  if (SqrMagnitude(forward) < 1e-12f) return;
  SetRotation(LookRotation(forward, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  const Quat delta = Euler(eulerDegrees);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * delta);
  } else {
    // Multiplying delta on the left turns about world axes, on the right about its own.
    SetRotation(delta * rotation());
  }
}

void Transform::Touch() {
  ++version_;
  owner_.NoteChanged();
}

// With versions 2 here and 5 in the parent the sum is 7; setting either makes it 8.
uint64_t Transform::HierarchyVersion() const {
  uint64_t sum = version_;
  for (const Transform* t = parent(); t; t = t->parent()) sum += t->version_;
  return sum;
}

}  // namespace Platform
