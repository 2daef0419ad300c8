#pragma once

#include "platform/math/vec.h"

namespace Platform {

// Unit quaternion for rotations. Angles in the API are degrees. The world is left-handed
// (+X right, +Y up, +Z forward) and a positive angle turns by the left-hand rule: yaw 90 turns
// +Z to +X, pitch 90 turns +Y to +Z (forward dips down), roll 90 turns +X to +Y.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat Identity() { return {}; }
};

// a * b turns by b first, then by a.
constexpr Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

constexpr Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = 2.0f * Cross(u, v);
  return v + q.w * t + Cross(u, t);
}

constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

constexpr Quat Inverse(Quat q) {
  float n = Dot(q, q);
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// A quaternion too short to carry a direction gives the identity.
Quat Normalized(Quat q);

// Angle in degrees between two rotations, in [0, 180].
float Angle(Quat a, Quat b);

// Along the shorter way; t is clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);

// A zero axis gives the identity; other axes need not be unit length.
Quat AngleAxis(float degrees, Vec3 axis);

// Shortest turn taking the direction of from to that of to; a zero vector gives the identity.
// Opposite directions turn half way round about the perpendicular axis nearest to up.
Quat FromToRotation(Vec3 from, Vec3 to);

// Turns from toward to by at most maxDegrees, reaching to without overshooting.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

// The content's Euler convention: Z first, then X, then Y: Ry(e.y) * Rx(e.x) * Rz(e.z).
Quat Euler(Vec3 degrees);

// Angles of q in that convention, each in [0, 360). At x = 90 or 270 only y - z or y + z is
// defined; the whole turn about the vertical is then read as y, with z = 0.
Vec3 ToEuler(Quat q);

// +Z along forward, +Y as close to up as possible. A zero forward gives the identity; a forward
// parallel to up (or a zero up) keeps +X where the shortest turn from +Z puts it.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

constexpr Vec3 Forward(Quat q) { return q * Vec3::Forward(); }
constexpr Vec3 Right(Quat q) { return q * Vec3::Right(); }
constexpr Vec3 Up(Quat q) { return q * Vec3::Up(); }

// Same rule as positions, with q and -q the same rotation.
constexpr bool Approx(Quat a, Quat b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
  float sx = a.x + b.x, sy = a.y + b.y, sz = a.z + b.z, sw = a.w + b.w;
  return dx * dx + dy * dy + dz * dz + dw * dw < kEqualSqrDistance ||
         sx * sx + sy * sy + sz * sz + sw * sw < kEqualSqrDistance;
}

}  // namespace Platform
