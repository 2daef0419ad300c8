#pragma once

#include <cstdint>

#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace Platform {

class GameObject;

enum class Space { Self, World };

// Local position, rotation and scale of a scene object; world values are
// derived through the parent chain whenever they are read.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p) { localPosition_ = p, Touch(); }
  void SetLocalRotation(Quat q) { localRotation_ = Normalized(q), Touch(); }
  void SetLocalScale(Vec3 s) { localScale_ = s, Touch(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q) { SetPosition(p), SetRotation(q); }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Inverse(rotation()) * world; }

  // Turns the forward axis toward a world point, keeping up as close to
  // worldUp as it can.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);

  // Grows whenever this transform or one of its ancestors is set, so the
  // physics can tell a teleport from its own motion.
  uint64_t HierarchyVersion() const;

 private:
  void Touch();

  friend class World;
  GameObject& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  uint64_t version_ = 0;
};

}  // namespace Platform
