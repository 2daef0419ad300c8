// Yes/no overlap tests for the shapes of triggers, as Bullet's contact test sees them.

#include "platform/physics/trigger_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Platform {

namespace {

// Closer to touching than this, Bullet's own rounding decides.
constexpr btScalar kHair = 1e-3f;

struct Box {
  btVector3 centre;
  btMatrix3x3 basis;
  btVector3 half;
};

// A segment (a point when both ends agree) rounded by a radius.
struct Rounded {
  btVector3 from;
  btVector3 to;
  btScalar radius;
};

std::optional<Rounded> RoundedOf(const btCollisionShape& shape, const btTransform& pose) {
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const auto& sphere = static_cast<const btSphereShape&>(shape);
    return Rounded{pose.getOrigin(), pose.getOrigin(), sphere.getRadius()};
  }
  if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    btVector3 end(0, 0, 0);
    end[capsule.getUpAxis()] = capsule.getHalfHeight();
    return Rounded{pose * -end, pose * end, capsule.getRadius()};
  }
  return std::nullopt;
}

// The largest gap between the boxes along the axes that tell two boxes apart:
// above zero they are apart, at or below zero they overlap.
btScalar Separation(const Box& a, const Box& b) {
  const btVector3 d = b.centre - a.centre;
  btScalar best = -std::numeric_limits<btScalar>::infinity();
  auto along = [&](btVector3 axis) {
    const btScalar length = axis.length();
    // Parallel edges: the face axes already tell.
    if (length < 1e-5f) return;
    axis /= length;
    btScalar reach = 0;
    for (int i = 0; i < 3; ++i) {
      reach += a.half[i] * std::fabs(axis.dot(a.basis.getColumn(i)));
      reach += b.half[i] * std::fabs(axis.dot(b.basis.getColumn(i)));
    }
    best = std::max(best, std::fabs(axis.dot(d)) - reach);
  };
  for (int i = 0; i < 3; ++i) {
    along(a.basis.getColumn(i));
    along(b.basis.getColumn(i));
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) along(a.basis.getColumn(i).cross(b.basis.getColumn(j)));
  return best;
}

// The least of a function of t in [0, 1] that falls, then rises.
template <class F>
btScalar Least(F f) {
  btScalar lo = 0;
  btScalar hi = 1;
  for (int i = 0; i < 36; ++i) {
    const btScalar m1 = lo + (hi - lo) / 3;
    const btScalar m2 = hi - (hi - lo) / 3;
    if (f(m1) <= f(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return std::min({f(0), f(1), f((lo + hi) / 2)});
}

// Squared distances: the searches compare them, and the roots only at the end.
btScalar PointToBox2(const btVector3& local, const btVector3& half) {
  btVector3 outside(0, 0, 0);
  for (int i = 0; i < 3; ++i) outside[i] = std::max(std::fabs(local[i]) - half[i], btScalar(0));
  return outside.length2();
}

btScalar PointToSegment2(const btVector3& p, const Rounded& s) {
  const btVector3 along = s.to - s.from;
  const btScalar length2 = along.length2();
  const btScalar t = length2 > 0
                         ? std::clamp((p - s.from).dot(along) / length2, btScalar(0), btScalar(1))
                         : btScalar(0);
  return (p - (s.from + along * t)).length2();
}

// The gap between the core of a box and a rounded segment, less both roundings.
btScalar Gap(const btBoxShape& box, const btTransform& pose, const Rounded& r) {
  const btScalar margin = box.getMargin();
  const btVector3 core = box.getHalfExtentsWithMargin() - btVector3(margin, margin, margin);
  const btVector3 from = pose.invXform(r.from);
  const btVector3 to = pose.invXform(r.to);
  // The distance to a convex box along a line is convex.
  const btScalar d2 = Least([&](btScalar t) { return PointToBox2(from.lerp(to, t), core); });
  return std::sqrt(d2) - margin - r.radius;
}

btScalar Gap(const Rounded& a, const Rounded& b) {
  const btScalar d2 = Least([&](btScalar t) { return PointToSegment2(a.from.lerp(a.to, t), b); });
  return std::sqrt(d2) - a.radius - b.radius;
}

Overlap FromGap(btScalar gap) {
  if (gap > kHair) return Overlap::Apart;
  if (gap < -kHair) return Overlap::Overlapping;
  return Overlap::Unsure;
}

}  // namespace

Overlap QuickOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                     const btTransform& poseB) {
  const bool boxA = a.getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool boxB = b.getShapeType() == BOX_SHAPE_PROXYTYPE;
  if (boxA && boxB) {
    const auto& shapeA = static_cast<const btBoxShape&>(a);
    const auto& shapeB = static_cast<const btBoxShape&>(b);
    Box full{poseA.getOrigin(), poseA.getBasis(), shapeA.getHalfExtentsWithMargin()};
    Box other{poseB.getOrigin(), poseB.getBasis(), shapeB.getHalfExtentsWithMargin()};
    // Bullet's rounded boxes lie within the sharp ones and hold their cores.
    if (Separation(full, other) > kHair) return Overlap::Apart;
    const btScalar marginA = shapeA.getMargin();
    const btScalar marginB = shapeB.getMargin();
    full.half -= btVector3(marginA, marginA, marginA);
    other.half -= btVector3(marginB, marginB, marginB);
    if (Separation(full, other) < -kHair) return Overlap::Overlapping;
    return Overlap::Unsure;
  }
  const std::optional<Rounded> roundA = RoundedOf(a, poseA);
  const std::optional<Rounded> roundB = RoundedOf(b, poseB);
  if (boxA && roundB) return FromGap(Gap(static_cast<const btBoxShape&>(a), poseA, *roundB));
  if (boxB && roundA) return FromGap(Gap(static_cast<const btBoxShape&>(b), poseB, *roundA));
  if (roundA && roundB) return FromGap(Gap(*roundA, *roundB));
  return Overlap::Unsure;
}

}  // namespace Platform
