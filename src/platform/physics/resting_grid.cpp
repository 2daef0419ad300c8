/*
 * Files boxes in a hash table of square columns on the x-z plane, so that a bounds query visits a
 * few columns instead of every box. Insert puts a box in the column of its lower corner, or on the
 * wide list, and Remove takes it out through the links and indices kept in the box itself. The
 * grid holds plain pointers, so a box must keep its address and its bounds while it is in.
 */
#include "platform/physics/resting_grid.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr float kCell = 2.0f;       // world units; a domino and its neighbours share one or two
constexpr long kQueryCells = 4096;  // before a query looks at every box instead
constexpr float kReach = 1 << 20;   // cells from the origin that a key can tell apart

bool Overlap(const RestingBox& box, Vec3 min, Vec3 max) {
  return box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y &&
         box.min.z <= max.z && box.max.z >= min.z;
}

uint64_t Mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

}  // namespace

bool RestingGrid::CellOf(Vec3 p, int cell[2]) {
  const float at[2] = {p.x, p.z};
  for (int i = 0; i < 2; ++i) {
    const float c = std::floor(at[i] / kCell);
    // Negated so that NaN, which fails both comparisons, is turned down before the cast to int.
    if (!(c >= -kReach && c < kReach)) return false;
    cell[i] = static_cast<int>(c);
  }
  return true;
}

// Adding 2^20 makes the indices CellOf accepts non-negative: -1 becomes 1048575. Two of 21 bits
// fill 42, so no key equals kNoKey.
uint64_t RestingGrid::Key(int x, int z) {
  auto bits = [](int v) { return static_cast<uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
  return bits(x) << 21 | bits(z);
}

// Remove must see the same layer bits as Insert did, or the counts drift and MayMeet answers
// wrongly.
void RestingGrid::Count(const RestingBox& box, int by) {
  auto count = [by](uint32_t bits, int* counts, uint32_t& any) {
    for (; bits; bits &= bits - 1) {
      const int layer = __builtin_ctz(bits);
      counts[layer] += by;
      any = counts[layer] > 0 ? any | (1u << layer) : any & ~(1u << layer);
    }
  };
  count(box.layers, onLayer_, anyOnLayer_);
  count(box.triggersMeet, triggersMeet_, anyTriggersMeet_);
}

bool RestingGrid::MayMeet(const RestingBox& box) const {
  return (box.layers & anyTriggersMeet_) || (box.triggersMeet & anyOnLayer_);
}

uint32_t RestingGrid::Find(uint64_t key) const {
  if (cells_.empty()) return kWide;
  const size_t mask = cells_.size() - 1;
  // Linear probing ends because Make keeps at least half of the cells without a key.
  for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    if (cells_[i].key == key) return static_cast<uint32_t>(i);
    if (cells_[i].key == kNoKey) return kWide;
  }
}

uint32_t RestingGrid::Make(uint64_t key) {
  if (const uint32_t found = Find(key); found != kWide) return found;
  // With 64 cells the 33rd key triggers growth, since 33 * 2 > 64.
  if ((used_ + 1) * 2 > cells_.size()) Grow();
  const size_t mask = cells_.size() - 1;
  size_t i = Mix(key) & mask;
  while (cells_[i].key != kNoKey) i = (i + 1) & mask;
  cells_[i].key = key;
  ++used_;
  return static_cast<uint32_t>(i);
}

// Twice as many cells; the empty ones are left behind.
void RestingGrid::Grow() {
  std::vector<Cell> old = std::move(cells_);
  cells_.assign(std::max<size_t>(64, old.size() * 2), Cell{});
  used_ = 0;
  const size_t mask = cells_.size() - 1;
  for (const Cell& cell : old) {
    if (!cell.first) continue;
    size_t i = Mix(cell.key) & mask;
    while (cells_[i].key != kNoKey) i = (i + 1) & mask;
    cells_[i] = cell;
    ++used_;
    // The boxes store their cell's index, which Remove relies on, so it must follow the move.
    for (RestingBox* box = cell.first; box; box = box->next) box->cell = static_cast<uint32_t>(i);
  }
}

void RestingGrid::Insert(RestingBox& box) {
  box.slot = static_cast<int>(all_.size());
  all_.push_back(&box);
  Count(box, 1);
  int at[2];
  const bool fits = box.max.x - box.min.x <= kCell && box.max.z - box.min.z <= kCell;
  if (!fits || !CellOf(box.min, at)) {
    box.cell = kWide;
    wide_.push_back(&box);
    return;
  }
  // Never lowered by Remove, so it stays an upper bound for the boxes still in columns.
  reach_ = std::max({reach_, box.max.x - box.min.x, box.max.z - box.min.z});
  // Make can reallocate the table, so the reference to the cell is taken only afterwards.
  box.cell = Make(Key(at[0], at[1]));
  Cell& cell = cells_[box.cell];
  box.prev = nullptr;
  box.next = cell.first;
  if (cell.first) cell.first->prev = &box;
  cell.first = &box;
}

void RestingGrid::Remove(RestingBox& box) {
  RestingBox* last = all_.back();
  all_[static_cast<size_t>(box.slot)] = last;
  last->slot = box.slot;
  all_.pop_back();
  // Cleared last: when the box is itself the final entry, the line that renumbers the final entry
  // writes this same slot.
  box.slot = -1;
  Count(box, -1);
  if (box.cell == kWide) {
    *std::find(wide_.begin(), wide_.end(), &box) = wide_.back();
    wide_.pop_back();
    return;
  }
  if (box.prev) {
    box.prev->next = box.next;
  } else {
    // An emptied cell keeps its key, so probes for other keys still pass over it; Grow drops it.
    cells_[box.cell].first = box.next;
  }
  if (box.next) box.next->prev = box.prev;
  box.prev = box.next = nullptr;
}

void RestingGrid::Query(Vec3 min, Vec3 max, std::vector<RestingBox*>& out) {
  out.clear();
  if (all_.empty()) return;
  // Each box is in one cell or on the wide list, so it is met once.
  auto meet = [&](RestingBox* box) {
    if (Overlap(*box, min, max)) out.push_back(box);
  };
  // A box that overlaps has its lower corner at most its size below the bounds.
  int lo[2], hi[2];
  // With reach_ 1.5, bounds from 3 to 5 on an axis search from floor(1.5 / 2) = 0 to floor(5 / 2)
  // = 2.
  const bool near = CellOf(min - Vec3{reach_, 0, reach_}, lo) && CellOf(max, hi);
  long cells = 1;
  for (int i = 0; near && i < 2; ++i) cells *= hi[i] - lo[i] + 1;
  // Looking at more cells than there are boxes costs more than testing each box; all_ includes the
  // wide ones.
  if (!near || cells > kQueryCells || cells > static_cast<long>(all_.size())) {
    for (RestingBox* box : all_) meet(box);
    return;
  }
  for (RestingBox* box : wide_) meet(box);
  for (int x = lo[0]; x <= hi[0]; ++x) {
    for (int z = lo[1]; z <= hi[1]; ++z) {
      const uint32_t cell = Find(Key(x, z));
      if (cell == kWide) continue;
      for (RestingBox* box = cells_[cell].first; box; box = box->next) meet(box);
    }
  }
}

}  // namespace Platform
