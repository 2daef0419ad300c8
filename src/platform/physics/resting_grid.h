#pragma once

// Where the colliders and bodies that rest without Bullet objects are, so that
// what moves can find them; the physics module's own sources only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/vec.h"

namespace Platform {

struct PhysicsBody;
struct PhysicsCollider;

// The bounds of one resting thing: a static collider or a frozen body with all
// its colliders.
struct RestingBox {
  PhysicsBody* body = nullptr;
  PhysicsCollider* collider = nullptr;
  Vec3 min;
  Vec3 max;
  int slot = -1;  // in the grid's list of every box; -1: not in the grid
  bool wide = false;
  uint32_t seen = 0;  // the last query that met it
};

// Cells of a fixed size, each listing the boxes that reach into it; a box too
// large for a few cells goes on a list that every query looks at. Putting a box
// in or taking it out costs the same however many there are, so a level of
// standing dominoes is laid out in a pass over them, without a tree to build.
class RestingGrid {
 public:
  void Insert(RestingBox& box);
  void Remove(RestingBox& box);
  // The boxes that overlap the bounds, each once, in no particular order.
  void Query(Vec3 min, Vec3 max, std::vector<RestingBox*>& out);
  bool empty() const { return all_.empty(); }

 private:
  struct Span {
    int lo[3];
    int hi[3];
  };
  // False when the bounds cover too many cells, or lie beyond what a cell's key holds.
  static bool Cells(Vec3 min, Vec3 max, int most, Span& span);
  static uint64_t Key(int x, int y, int z);

  std::unordered_map<uint64_t, std::vector<RestingBox*>> cells_;
  std::vector<RestingBox*> all_;
  std::vector<RestingBox*> wide_;
  uint32_t query_ = 0;
};

}  // namespace Platform
