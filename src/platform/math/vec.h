/*
 * Small float vectors in two and three dimensions, passed by value, with their arithmetic as free
 * functions. The compound operators, lengths and Lerp are built on the plain operators and Dot, so
 * a change there reaches them too. What needs no square root is constexpr; Magnitude, Distance and
 * Normalized are not. Equality comes in two kinds: == is exact, while Approx accepts a tiny
 * distance.
 */
#pragma once

#include <cmath>

#include "platform/math/mathf.h"

namespace Platform {

// Vec2's conversion operator names Vec3 as its result before Vec3 is defined.
struct Vec3;

struct Vec2 {
  // With no constructors the struct stays an aggregate: {x, y} fills the members in this order,
  // and any left out are 0.
  float x = 0, y = 0;

  // Functions rather than constants, since a constexpr static member cannot have the type of the
  // class still being defined.
  static constexpr Vec2 Zero() { return {0, 0}; }
  static constexpr Vec2 One() { return {1, 1}; }

  // Explicit both ways: to Vec3 with z = 0, back to Vec2 dropping z.
  explicit constexpr operator Vec3() const;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }

  explicit constexpr operator Vec2() const { return {x, y}; }
};

// Defined only here because building the result needs the complete Vec3.
constexpr Vec2::operator Vec3() const { return {x, y, 0}; }

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(float s, Vec2 a) { return a * s; }
constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
// Exact, component by component: 0 equals -0, and a NaN component makes a vector differ even from
// itself. Testing against Zero() after Normalized is sound, since that returns Zero() itself for
// short input.
constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }

constexpr Vec2& operator+=(Vec2& a, Vec2 b) { return a = a + b; }
constexpr Vec2& operator-=(Vec2& a, Vec2 b) { return a = a - b; }
constexpr Vec2& operator*=(Vec2& a, float s) { return a = a * s; }
constexpr Vec2& operator/=(Vec2& a, float s) { return a = a / s; }
constexpr Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
constexpr Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
constexpr Vec3& operator*=(Vec3& a, float s) { return a = a * s; }
constexpr Vec3& operator/=(Vec3& a, float s) { return a = a / s; }

constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The usual formula; in our left-handed world Cross(Up, Forward) is Right.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  // Swapping a and b flips the sign. Parallel or zero inputs give zero or nearly so, which
  // LookRotation relies on to notice a forward along up.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float SqrMagnitude(Vec2 a) { return Dot(a, a); }
// Compare this with a squared limit to save the root: longer than 3 means above 9.
constexpr float SqrMagnitude(Vec3 a) { return Dot(a, a); }
inline float Magnitude(Vec2 a) { return std::sqrt(SqrMagnitude(a)); }
inline float Magnitude(Vec3 a) { return std::sqrt(SqrMagnitude(a)); }
inline float Distance(Vec2 a, Vec2 b) { return Magnitude(a - b); }
inline float Distance(Vec3 a, Vec3 b) { return Magnitude(a - b); }

// Too short to have a meaningful direction (length not above 1e-5) gives zero.
inline Vec2 Normalized(Vec2 a) {
  float length = Magnitude(a);
  return length > 1e-5f ? a / length : Vec2::Zero();
}
inline Vec3 Normalized(Vec3 a) {
  float length = Magnitude(a);
  // (0, 3, 4) has length 5 and gives (0, 0.6, 0.8). A NaN length fails the comparison and so gives
  // zero as well.
  return length > 1e-5f ? a / length : Vec3::Zero();
}

constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
// t outside [0, 1] runs past the ends: from 2 to 10, t = 0.25 gives 4 and t = 1.5 gives 14.
// Rounding can leave t = 1 a hair off b.
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

constexpr Vec2 Min(Vec2 a, Vec2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
// Each component is chosen on its own, so the result may be neither input: (1, 5, 0) and (3, 2, 0)
// give (1, 2, 0).
constexpr Vec3 Min(Vec3 a, Vec3 b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vec2 Max(Vec2 a, Vec2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
constexpr Vec3 Max(Vec3 a, Vec3 b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

constexpr bool Approx(Vec2 a, Vec2 b) { return SqrMagnitude(a - b) < kEqualSqrDistance; }
// Not transitive: points at 0, 8e-6 and 1.6e-5 on one axis match their neighbours, but the outer
// two do not match.
constexpr bool Approx(Vec3 a, Vec3 b) { return SqrMagnitude(a - b) < kEqualSqrDistance; }

}  // namespace Platform
