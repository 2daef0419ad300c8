#include "platform/math/quat.h"

#include <cmath>

namespace Platform {

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kHalfPiD = kPiD / 2.0;
constexpr double kRadToDegD = 180.0 / kPiD;

// A pitch cosine this small is float noise (a float pitch of exactly 90 leaves up to about 3e-7):
// the pitch is then read as exactly +-90 and the roll as 0, which moves the rebuilt rotation by
// at most pi times this, in radians.
constexpr double kGimbalCos = 2e-6;

Quat Scaled(Quat q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quat Sum(Quat a, Quat b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Quat Negated(Quat q) { return Scaled(q, -1.0f); }

// Rotation whose columns are the unit axes right, up and forward.
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Shepperd's method: divide by the largest of the four candidates for stability.
  float trace = r.x + u.y + f.z;
  Quat q;
  if (trace > 0.0f) {
    float s = 2.0f * std::sqrt(1.0f + trace);
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    float s = 2.0f * std::sqrt(1.0f + r.x - u.y - f.z);
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    float s = 2.0f * std::sqrt(1.0f + u.y - r.x - f.z);
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = 2.0f * std::sqrt(1.0f + f.z - r.x - u.y);
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return Normalized(q);
}

// Degrees into [0, 360), computed in double so that the float result never rounds up to 360.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  float result = static_cast<float>(wrapped);
  return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quat Normalized(Quat q) {
  float length = std::sqrt(Dot(q, q));
  return length > 1e-5f ? Scaled(q, 1.0f / length) : Quat::Identity();
}

float Angle(Quat a, Quat b) {
  // From the chord rather than acos(dot), which loses small angles to rounding.
  if (Dot(a, b) < 0.0f) b = Negated(b);
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
  double sx = a.x + b.x, sy = a.y + b.y, sz = a.z + b.z, sw = a.w + b.w;
  double chord = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  double span = std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw);
  return static_cast<float>(4.0 * std::atan2(chord, span) * kRadToDegD);
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float cosTheta = Dot(a, b);
  if (cosTheta < 0.0f) {
    b = Negated(b);
    cosTheta = -cosTheta;
  }
  // Within about 1.6 degrees the sine below nears zero, and a straight blend is as good.
  if (cosTheta > 0.9999f) return Normalized(Sum(Scaled(a, 1.0f - t), Scaled(b, t)));
  float theta = std::acos(cosTheta);
  float sinTheta = std::sin(theta);
  return Normalized(Sum(Scaled(a, std::sin((1.0f - t) * theta) / sinTheta),
                        Scaled(b, std::sin(t * theta) / sinTheta)));
}

Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 unit = Normalized(axis);
  if (unit == Vec3::Zero()) return Quat::Identity();
  float half = 0.5f * degrees * kDeg2Rad;
  float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  // In double throughout: for nearly opposite directions 1 + cos is tiny, and float rounding,
  // even in normalising the inputs, would swamp it.
  double la =
      std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
  double lb = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
  if (la <= 1e-5 || lb <= 1e-5) return Quat::Identity();
  const double a[3] = {from.x / la, from.y / la, from.z / la};
  const double b[3] = {to.x / lb, to.y / lb, to.z / lb};
  double cx = a[1] * b[2] - a[2] * b[1];
  double cy = a[2] * b[0] - a[0] * b[2];
  double cz = a[0] * b[1] - a[1] * b[0];
  double w = 1.0 + a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  if (w < 1.0 && cx * cx + cy * cy + cz * cz < 1e-24) {
    // Opposite: any perpendicular axis will do; take the one nearest to up.
    Vec3 unit = Normalized(from);
    Vec3 axis = Vec3::Up() - unit * unit.y;
    if (SqrMagnitude(axis) < 1e-6f) axis = Vec3::Right() - unit * unit.x;
    return AngleAxis(180.0f, axis);
  }
  double n = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
  return {static_cast<float>(cx / n), static_cast<float>(cy / n), static_cast<float>(cz / n),
          static_cast<float>(w / n)};
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f || angle <= maxDegrees) return to;
  return Slerp(from, to, maxDegrees / angle);  // a negative step stays at from
}

Quat Euler(Vec3 degrees) {
  return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
         AngleAxis(degrees.z, Vec3::Forward());
}

Vec3 ToEuler(Quat q) {
  double x = q.x, y = q.y, z = q.z, w = q.w;
  double n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n == 0.0) return Vec3::Zero();
  x /= n;
  y /= n;
  z /= n;
  w /= n;
  // Entries of the matrix Ry * Rx * Rz, named by row and column.
  double m00 = 1.0 - 2.0 * (y * y + z * z), m01 = 2.0 * (x * y - w * z);
  double m02 = 2.0 * (x * z + w * y), m12 = 2.0 * (y * z - w * x);
  double m20 = 2.0 * (x * z - w * y), m21 = 2.0 * (y * z + w * x);
  double m22 = 1.0 - 2.0 * (x * x + y * y);
  // Forward is (sin ey cos ex, -sin ex, cos ey cos ex). The cosine comes from the entries
  // themselves, not from sqrt(1 - sin^2), which loses half the digits near the poles.
  double sinX = -m12, cosX = std::sqrt(m02 * m02 + m22 * m22);
  double ex, ey, ez;
  if (cosX < kGimbalCos) {
    // Facing straight down or up: only ey - ez (at +90) or ey + ez (at -90) is defined. The
    // whole turn is read as yaw; (m00, m01) is then (cos ey, +-sin ey).
    ex = std::copysign(kHalfPiD, sinX);
    ey = std::atan2(sinX > 0.0 ? m01 : -m01, m00);
    ez = 0.0;
  } else {
    ex = std::atan2(sinX, cosX);
    ey = std::atan2(m02, m22);
    // Roll from the matrix with the yaw taken off, Ry(-ey) * M = Rx * Rz, whose top row is
    // (cos ez, -sin ez, 0) at any pitch: near the poles it absorbs the noise of a poorly
    // defined yaw, so the angles still rebuild the rotation.
    double cy = std::cos(ey), sy = std::sin(ey);
    ez = std::atan2(-(cy * m01 - sy * m21), cy * m00 - sy * m20);
  }
  return {WrapDegrees(ex * kRadToDegD), WrapDegrees(ey * kRadToDegD), WrapDegrees(ez * kRadToDegD)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (f == Vec3::Zero()) return Quat::Identity();
  Vec3 r = Normalized(Cross(up, f));
  if (r == Vec3::Zero()) return FromToRotation(Vec3::Forward(), f);
  return FromBasis(r, Cross(f, r), f);
}

}  // namespace Platform
