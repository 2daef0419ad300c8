/*
 * Reduces a box collider to its extent on the ground plane plus the height of its top, and
 * measures how far a point lies from such an extent.
 */
#include "level/level_ground.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/scene/transform.h"

namespace Quillfen::LevelModule {

using namespace Platform;

float Box2::Distance(float x, float z) const {
  // Between x0 and x1 both differences are negative or zero, so dx is 0; with x1 = 5, x = 7 gives
  // 2.
  const float dx = std::max({x0 - x, 0.0f, x - x1});
  const float dz = std::max({z0 - z, 0.0f, z - z1});
  return std::sqrt(dx * dx + dz * dz);
}

Box2 Footprint(const BoxCollider& box, float* top) {
  const Transform& t = box.transform();
  // Starts inside out, so the first corner replaces each bound.
  Box2 out{1e30f, 1e30f, -1e30f, -1e30f};
  *top = -1e30f;
  const Vec3 half = box.size() * 0.5f;
  // Bits 0, 1 and 2 of i choose the side on x, y and z, which visits all eight corners; a rotated
  // box gets the axis-aligned rectangle around it.
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner{box.center().x + (i & 1 ? half.x : -half.x),
                      box.center().y + (i & 2 ? half.y : -half.y),
                      box.center().z + (i & 4 ? half.z : -half.z)};
    const Vec3 p = t.TransformPoint(corner);
    out.x0 = std::min(out.x0, p.x), out.x1 = std::max(out.x1, p.x);
    out.z0 = std::min(out.z0, p.z), out.z1 = std::max(out.z1, p.z);
    *top = std::max(*top, p.y);
  }
  return out;
}

}  // namespace Quillfen::LevelModule
