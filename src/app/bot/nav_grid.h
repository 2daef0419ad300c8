#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/bot/footprint.h"

namespace Quillfen::App {

// A fine grid over the level's ground: which places the character's centre can
// take, and what it costs to pass through each. Paths are searched on it with A*.
class NavGrid {
 public:
  NavGrid(Ground min, Ground max, float cell);

  // Places where a character of `radius` would overlap the shape are closed; a band
  // of `margin` around them costs up to `cost` more, so paths keep clear when they can.
  void Close(const Footprint& shape, float radius, float margin, float cost);
  // Passing within `radius` of the shape costs `cost` more per unit walked.
  void Penalise(const Footprint& shape, float radius, float cost);

  bool Passable(Ground p) const;
  // From `from` to `to` through passable places, cheapest first; empty when no way
  // leads there. A closed end is moved to the nearest open place.
  std::vector<Ground> Path(Ground from, Ground to) const;
  // The nearest passable place to `p`, within `reach`, for which `wanted` holds.
  std::optional<Ground> Nearest(Ground p, float reach,
                                const std::function<bool(Ground)>& wanted) const;

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int Index(int x, int y) const { return y * width_ + x; }
  Ground CentreOf(int index) const;
  int CellOf(Ground p) const;
  template <class Fn>
  void ForCellsNear(const Footprint& shape, float reach, Fn&& fn);

  Ground min_;
  float cell_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> closed_;
  std::vector<float> cost_;
};

}  // namespace Quillfen::App
