/*
 * Builds placement, view and projection matrices and inverts general ones. They act on column
 * vectors, with the translation in column 3, and are stored column by column. Most builders write
 * only the cells they need and rely on a new Mat4 starting as the identity. TRS and LookAtLH both
 * take their rotation from FromQuat.
 */
#include "platform/math/mat4.h"

#include <cmath>

namespace Platform {

// Expects a unit quaternion, as nothing here divides by its length. A quarter turn about Z has w
// and z near 0.707, which makes column 0 (0, 1, 0): X turns onto Y.
Mat4 FromQuat(Quat q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 r;
  r(0, 0) = 1 - 2 * (yy + zz);
  r(0, 1) = 2 * (xy - wz);
  r(0, 2) = 2 * (xz + wy);
  r(1, 0) = 2 * (xy + wz);
  r(1, 1) = 1 - 2 * (xx + zz);
  r(1, 2) = 2 * (yz - wx);
  r(2, 0) = 2 * (xz - wy);
  r(2, 1) = 2 * (yz + wx);
  r(2, 2) = 1 - 2 * (xx + yy);
  return r;
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 r = FromQuat(rotation);
  const float s[3] = {scale.x, scale.y, scale.z};
  // Scaling columns, not rows, applies the scale before the rotation, along the object's own axes.
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) r(row, column) *= s[column];
  r(0, 3) = position.x;
  r(1, 3) = position.y;
  r(2, 3) = position.z;
  return r;
}

Mat4 Inverse(const Mat4& a) {
  // Cofactor expansion through the 2x2 minors of the top and bottom row pairs, in double.
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a.m[i];
  auto at = [&m](int row, int column) { return m[column * 4 + row]; };
  // The s minors come from rows 0 and 1, the c minors from rows 2 and 3. The determinant pairs
  // those with complementary columns: s0 uses columns 0 and 1, c5 uses 2 and 3.
  double s0 = at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1);
  double s1 = at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2);
  double s2 = at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3);
  double s3 = at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2);
  double s4 = at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3);
  double s5 = at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3);
  double c5 = at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3);
  double c4 = at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3);
  double c3 = at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2);
  double c2 = at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3);
  double c1 = at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2);
  double c0 = at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1);
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A matrix that flattens an axis, such as a scale of 0, has no inverse; the caller gets the
  // identity and no other sign of it.
  if (det == 0.0) return Mat4::Identity();
  double k = 1.0 / det;
  double inv[4][4] = {{(at(1, 1) * c5 - at(1, 2) * c4 + at(1, 3) * c3) * k,
                       (-at(0, 1) * c5 + at(0, 2) * c4 - at(0, 3) * c3) * k,
                       (at(3, 1) * s5 - at(3, 2) * s4 + at(3, 3) * s3) * k,
                       (-at(2, 1) * s5 + at(2, 2) * s4 - at(2, 3) * s3) * k},
                      {(-at(1, 0) * c5 + at(1, 2) * c2 - at(1, 3) * c1) * k,
                       (at(0, 0) * c5 - at(0, 2) * c2 + at(0, 3) * c1) * k,
                       (-at(3, 0) * s5 + at(3, 2) * s2 - at(3, 3) * s1) * k,
                       (at(2, 0) * s5 - at(2, 2) * s2 + at(2, 3) * s1) * k},
                      {(at(1, 0) * c4 - at(1, 1) * c2 + at(1, 3) * c0) * k,
                       (-at(0, 0) * c4 + at(0, 1) * c2 - at(0, 3) * c0) * k,
                       (at(3, 0) * s4 - at(3, 1) * s2 + at(3, 3) * s0) * k,
                       (-at(2, 0) * s4 + at(2, 1) * s2 - at(2, 3) * s0) * k},
                      {(-at(1, 0) * c3 + at(1, 1) * c1 - at(1, 2) * c0) * k,
                       (at(0, 0) * c3 - at(0, 1) * c1 + at(0, 2) * c0) * k,
                       (-at(3, 0) * s3 + at(3, 1) * s1 - at(3, 2) * s0) * k,
                       (at(2, 0) * s3 - at(2, 1) * s1 + at(2, 2) * s0) * k}};
  Mat4 result;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      result(row, column) = static_cast<float>(inv[row][column]);
  return result;
}

Mat4 PerspectiveLH(float fovYDegrees, float aspect, float zNear, float zFar) {
  // A field of view of 90 degrees gives 1, and a narrower one gives more, which enlarges the
  // picture.
  float f = 1.0f / std::tan(0.5f * fovYDegrees * kDeg2Rad);
  Mat4 p;
  p(0, 0) = f / aspect;
  p(1, 1) = f;
  // After the division by w, depth runs from -1 at zNear to 1 at zFar. With planes at 1 and 3 the
  // two cells are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, z = 3 gives (6 - 3) / 3 = 1.
  p(2, 2) = (zFar + zNear) / (zFar - zNear);
  p(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
  p(3, 2) = 1.0f;  // w = view z: depth grows along +Z
  p(3, 3) = 0.0f;
  return p;
}

Mat4 OrthoLH(float left, float right, float bottom, float top, float zNear, float zFar) {
  Mat4 o;
  // Each range is scaled to a length of 2 and then centred, so its two bounds must differ. From 0
  // to 10 the scale is 0.2 and the shift -1, which puts 0 at -1 and 10 at 1.
  o(0, 0) = 2.0f / (right - left);
  o(1, 1) = 2.0f / (top - bottom);
  o(2, 2) = 2.0f / (zFar - zNear);
  o(0, 3) = -(right + left) / (right - left);
  o(1, 3) = -(top + bottom) / (top - bottom);
  o(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return o;
}

Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up) {
  // The inverse of the camera's rigid placement: the transposed rotation, then the eye moved to
  // the origin.
  Mat4 rotation = FromQuat(LookRotation(target - eye, up));
  Mat4 view;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) view(row, column) = rotation(column, row);
    // Needs the row filled just above. An eye at (0, 0, -5) looking along +Z gets 5 in the last
    // row, so the world's origin lies 5 ahead.
    view(row, 3) = -(view(row, 0) * eye.x + view(row, 1) * eye.y + view(row, 2) * eye.z);
  }
  return view;
}

}  // namespace Platform
