#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"

namespace Platform {

// A point of a spline; the tangents are offsets from the point. Content writes
// {"position": [x, y, z], "leftTangent": [...], "rightTangent": [...]}; a tangent left out
// is zero.
struct SplinePoint {
  Vec3 position;
  Vec3 leftTangent;
  Vec3 rightTangent;
};

// A spline drawn in the object's XY plane: cubic segments from each point to the next, the
// first control point at the point plus its right tangent, the second at the next point plus
// its left tangent. A closed shape also joins the last point back to the first.
class SpriteShape : public Reflect<SpriteShape> {
 public:
  static constexpr const char* kTypeName = "SpriteShape";
  static void Describe(Fields<SpriteShape>& f);

  std::vector<SplinePoint> points;
  bool closed = false;

  int pointCount() const { return static_cast<int>(points.size()); }
  Vec3 GetPosition(int index) const { return At(index).position; }
  Vec3 GetLeftTangent(int index) const { return At(index).leftTangent; }
  Vec3 GetRightTangent(int index) const { return At(index).rightTangent; }

 private:
  const SplinePoint& At(int index) const { return points.at(static_cast<size_t>(index)); }
};

// Draws the SpriteShape of its object as a band of the given width while it is enabled.
class SpriteShapeRenderer : public Reflect<SpriteShapeRenderer> {
 public:
  static constexpr const char* kTypeName = "SpriteShapeRenderer";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<SpriteShapeRenderer>& f);

  Rgba color;
  float width = 0.1f;  // world units
};

}  // namespace Platform
