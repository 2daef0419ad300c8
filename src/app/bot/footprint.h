#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/vec.h"

namespace Platform {
class BoxCollider;
}

namespace Quillfen::App {

// Ground positions: x is the world's x, y the world's z.
using Ground = Platform::Vec2;

inline Ground OnGround(Platform::Vec3 p) { return {p.x, p.z}; }

// What a shape covers of the ground: the convex outline of its top view, and the
// heights it spans.
struct Footprint {
  std::vector<Ground> outline;  // counter-clockwise
  float bottom = 0;
  float top = 0;

  bool Contains(Ground p) const;
  // 0 inside.
  float Distance(Ground p) const;
  // How far inside the edge a point lies; negative outside.
  float Depth(Ground p) const;
  Ground Centre() const;
  void Bounds(Ground* min, Ground* max) const;
};

Footprint FootprintOf(const Platform::BoxCollider& box);

// The footprints of boxes that mostly stand still (slots, dominoes, areas), each worked out
// again only once its box or the transform of its object or an ancestor has been set.
class FootprintCache {
 public:
  const Footprint& Of(const Platform::BoxCollider& box);
  // Forgets every box, for a new level.
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    uint64_t version = 0;
    Platform::Vec3 center, size;
    Footprint footprint;
  };
  std::unordered_map<uint64_t, Entry> entries_;  // by the box's handle
};
// A circle as a polygon, for round shapes.
Footprint Disc(Ground centre, float radius, float bottom, float top);

}  // namespace Quillfen::App
