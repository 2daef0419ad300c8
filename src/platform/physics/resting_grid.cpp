#include "platform/physics/resting_grid.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr float kCell = 2.0f;      // world units; a domino and its neighbours share one or two
constexpr int kBoxCells = 4;       // along an axis, before a box counts as wide
constexpr int kQueryCells = 4096;  // in all, before a query looks at every box instead
constexpr float kReach = 1 << 20;  // cells from the origin that a key can tell apart

template <class T>
void Unlist(std::vector<T*>& list, T* item) {
  auto at = std::find(list.begin(), list.end(), item);
  *at = list.back();
  list.pop_back();
}

bool Overlap(const RestingBox& box, Vec3 min, Vec3 max) {
  return box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y &&
         box.min.z <= max.z && box.max.z >= min.z;
}

}  // namespace

bool RestingGrid::Cells(Vec3 min, Vec3 max, int most, Span& span) {
  const float lo[3] = {min.x, min.y, min.z};
  const float hi[3] = {max.x, max.y, max.z};
  long cells = 1;
  for (int i = 0; i < 3; ++i) {
    const float a = std::floor(lo[i] / kCell);
    const float b = std::floor(hi[i] / kCell);
    // Also false for a NaN.
    if (!(a >= -kReach && b < kReach && a <= b)) return false;
    span.lo[i] = static_cast<int>(a);
    span.hi[i] = static_cast<int>(b);
    cells *= span.hi[i] - span.lo[i] + 1;
    if (cells > most) return false;
  }
  return true;
}

uint64_t RestingGrid::Key(int x, int y, int z) {
  auto bits = [](int v) { return static_cast<uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
  return bits(x) << 42 | bits(y) << 21 | bits(z);
}

void RestingGrid::Insert(RestingBox& box) {
  box.slot = static_cast<int>(all_.size());
  all_.push_back(&box);
  Span s;
  box.wide = !Cells(box.min, box.max, kBoxCells * kBoxCells * kBoxCells, s);
  if (box.wide) {
    wide_.push_back(&box);
    return;
  }
  for (int x = s.lo[0]; x <= s.hi[0]; ++x)
    for (int y = s.lo[1]; y <= s.hi[1]; ++y)
      for (int z = s.lo[2]; z <= s.hi[2]; ++z) cells_[Key(x, y, z)].push_back(&box);
}

void RestingGrid::Remove(RestingBox& box) {
  RestingBox* last = all_.back();
  all_[static_cast<size_t>(box.slot)] = last;
  last->slot = box.slot;
  all_.pop_back();
  box.slot = -1;
  if (box.wide) {
    Unlist(wide_, &box);
    return;
  }
  Span s;
  Cells(box.min, box.max, kBoxCells * kBoxCells * kBoxCells, s);
  for (int x = s.lo[0]; x <= s.hi[0]; ++x) {
    for (int y = s.lo[1]; y <= s.hi[1]; ++y) {
      for (int z = s.lo[2]; z <= s.hi[2]; ++z) {
        auto cell = cells_.find(Key(x, y, z));
        Unlist(cell->second, &box);
        if (cell->second.empty()) cells_.erase(cell);
      }
    }
  }
}

void RestingGrid::Query(Vec3 min, Vec3 max, std::vector<RestingBox*>& out) {
  out.clear();
  if (all_.empty()) return;
  if (++query_ == 0) {
    // Round the counter: no box may keep a mark that a later query could repeat.
    for (RestingBox* box : all_) box->seen = 0;
    query_ = 1;
  }
  const uint32_t query = query_;
  auto meet = [&](RestingBox* box) {
    if (box->seen == query) return;
    box->seen = query;
    if (Overlap(*box, min, max)) out.push_back(box);
  };
  Span s;
  if (!Cells(min, max, kQueryCells, s)) {
    for (RestingBox* box : all_) meet(box);
    return;
  }
  for (RestingBox* box : wide_) meet(box);
  for (int x = s.lo[0]; x <= s.hi[0]; ++x) {
    for (int y = s.lo[1]; y <= s.hi[1]; ++y) {
      for (int z = s.lo[2]; z <= s.hi[2]; ++z) {
        auto cell = cells_.find(Key(x, y, z));
        if (cell == cells_.end()) continue;
        for (RestingBox* box : cell->second) meet(box);
      }
    }
  }
}

}  // namespace Platform
