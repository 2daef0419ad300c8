#pragma once

#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace Platform {

// 4x4 matrix laid out column-major, as GL takes it: m[column * 4 + row]. Defaults to identity.
// Views are left-handed like the world: +X right, +Y up, the camera looking along +Z.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Mat4 Identity() { return {}; }

  constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
  constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
};

constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 product;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, column);
      product(row, column) = sum;
    }
  return product;
}

// p as a point (w = 1), divided by the resulting w: a projection yields normalised device
// coordinates, and an affine matrix, whose w stays exactly 1, is unaffected.
constexpr Vec3 operator*(const Mat4& a, Vec3 p) {
  float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
  float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
  float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
  float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
  return w != 0.0f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// d as a direction: no translation.
constexpr Vec3 TransformDirection(const Mat4& a, Vec3 d) {
  return {a(0, 0) * d.x + a(0, 1) * d.y + a(0, 2) * d.z,
          a(1, 0) * d.x + a(1, 1) * d.y + a(1, 2) * d.z,
          a(2, 0) * d.x + a(2, 1) * d.y + a(2, 2) * d.z};
}

Mat4 FromQuat(Quat q);

// Scales, then rotates, then translates.
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

// A singular matrix gives the identity.
Mat4 Inverse(const Mat4& a);

// View z from zNear to zFar maps to clip z from -1 to 1.
Mat4 PerspectiveLH(float fovYDegrees, float aspect, float zNear, float zFar);

// Box [left, right] x [bottom, top] x [zNear, zFar] to the clip cube [-1, 1]^3.
Mat4 OrthoLH(float left, float right, float bottom, float top, float zNear, float zFar);

// View matrix of a camera at eye looking at target, +Y as close to up as possible; degenerate
// inputs follow LookRotation.
Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up = Vec3::Up());

}  // namespace Platform
