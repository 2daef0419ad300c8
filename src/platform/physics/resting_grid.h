#pragma once

// Where the colliders and bodies that rest without Bullet objects are, so that
// what moves can find them; the physics module's own sources only.

#include <cstdint>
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
  // Layer bits: what its parts lie on, and what its triggers could meet.
  uint32_t layers = 0;
  uint32_t triggersMeet = 0;
  int slot = -1;               // in the grid's list of every box; -1: not in the grid
  int contests = 0;            // the physics' pairs of resting partners that name it
  uint32_t cell = 0;           // its cell's index, or kWide
  RestingBox* prev = nullptr;  // in its cell
  RestingBox* next = nullptr;
};

// Columns of a fixed width on the ground plane, each holding the boxes whose
// lower corner lies in it, so a query looks as far below its bounds as the
// largest of them reaches; a box wider than a column goes on a list that every
// query looks at. Putting a box in or
// taking it out costs the same however many there are and allocates nothing once the cells exist,
// so a level of standing dominoes is laid out in one pass over them, without a tree to build.
class RestingGrid {
 public:
  void Insert(RestingBox& box);
  void Remove(RestingBox& box);
  // The boxes that overlap the bounds, in no particular order.
  void Query(Vec3 min, Vec3 max, std::vector<RestingBox*>& out);
  bool empty() const { return all_.empty(); }
  // Whether a box with these layers could pair with any box in the grid: two
  // resting things meet only through a trigger of one of them.
  bool MayMeet(const RestingBox& box) const;

 private:
  static constexpr uint32_t kWide = ~0u;
  struct Cell {
    uint64_t key = kNoKey;
    RestingBox* first = nullptr;
  };
  static constexpr uint64_t kNoKey = ~uint64_t{0};
  // False for a point beyond what a key holds (or not a number).
  static bool CellOf(Vec3 p, int cell[2]);
  static uint64_t Key(int x, int z);
  void Count(const RestingBox& box, int by);
  uint32_t Find(uint64_t key) const;  // kWide: none
  uint32_t Make(uint64_t key);
  void Grow();

  std::vector<Cell> cells_;  // open addressing, a power of two long
  size_t used_ = 0;
  std::vector<RestingBox*> all_;
  std::vector<RestingBox*> wide_;
  float reach_ = 0;            // the largest size of a box in a column, on the ground plane
  int onLayer_[32] = {};       // boxes with a part on each layer
  int triggersMeet_[32] = {};  // boxes with a trigger that could meet each layer
  uint32_t anyOnLayer_ = 0;    // the layers of the counts above 0
  uint32_t anyTriggersMeet_ = 0;
};

}  // namespace Platform
