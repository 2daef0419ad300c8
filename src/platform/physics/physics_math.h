/*
 * Copies vectors and quaternions component by component, with no change of axes, units or length,
 * and builds Bullet poses from them.
 */
#pragma once

// Conversions between the engine's math and Bullet's; the physics module only.

#include <LinearMath/btTransform.h>

#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/scene/transform.h"

namespace Platform {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline btTransform Pose(Vec3 position, Quat rotation) {
  // Bullet takes the rotation first, the reverse of this function's order.
  return btTransform(ToBt(rotation), ToBt(position));
}
// Only position and rotation go in, so the pose carries no scale.
inline btTransform Pose(const Transform& t) { return Pose(t.position(), t.rotation()); }

}  // namespace Platform
