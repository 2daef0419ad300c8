/*
 * Rasterises footprints onto a square grid and searches it for places and paths. The constructor
 * leaves the whole grid open and free of extra cost; Close and Penalise then mark cells through
 * ForCellsNear, and the queries read those marks without changing them. Marks accumulate and
 * nothing here reopens a cell, so an obstacle that moves away calls for a new grid. Both cell
 * arrays and the searches share one row-by-row numbering, which CellOf and CentreOf translate from
 * and to the ground.
 */
#include "app/bot/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <queue>

namespace Quillfen::App {

using namespace Platform;

// Rounding up makes the grid cover the whole span, so the last cell may reach past `max`: a span
// of 1.1 with cells of 0.25 gives 5 columns, not 4. An empty span still gets one cell.
NavGrid::NavGrid(Ground min, Ground max, float cell) : min_(min), cell_(cell) {
  width_ = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cell)));
  height_ = std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cell)));
  closed_.assign(static_cast<size_t>(width_ * height_), 0);
  cost_.assign(static_cast<size_t>(width_ * height_), 0.0f);
}

Ground NavGrid::CentreOf(int index) const {
  return {min_.x + (static_cast<float>(index % width_) + 0.5f) * cell_,
          min_.y + (static_cast<float>(index / width_) + 0.5f) * cell_};
}

int NavGrid::CellOf(Ground p) const {
  // Floor, unlike a plain cast, keeps a point just short of `min_` out of cell 0: -0.2 cells
  // becomes -1, which Inside rejects.
  const int x = static_cast<int>(std::floor((p.x - min_.x) / cell_));
  const int y = static_cast<int>(std::floor((p.y - min_.y) / cell_));
  return Inside(x, y) ? Index(x, y) : -1;
}

template <class Fn>
void NavGrid::ForCellsNear(const Footprint& shape, float reach, Fn&& fn) {
  Ground lo, hi;
  shape.Bounds(&lo, &hi);
  const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - reach - min_.x) / cell_)));
  const int y0 = std::max(0, static_cast<int>(std::floor((lo.y - reach - min_.y) / cell_)));
  const int x1 =
      std::min(width_ - 1, static_cast<int>(std::floor((hi.x + reach - min_.x) / cell_)));
  const int y1 =
      std::min(height_ - 1, static_cast<int>(std::floor((hi.y + reach - min_.y) / cell_)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int i = Index(x, y);
      const float d = shape.Distance(CentreOf(i));
      if (d <= reach) fn(i, d);
    }
  }
}

void NavGrid::Close(const Footprint& shape, float radius, float margin, float cost) {
  ForCellsNear(shape, radius + margin, [&](int i, float d) {
    if (d <= radius) {
      closed_[static_cast<size_t>(i)] = 1;
    } else {
      // Falls in a straight line from `cost` at the closed edge to nothing at the margin's end:
      // with radius 0.4, margin 0.2 and cost 3, a centre 0.5 away gains 1.5. A zero margin never
      // divides here, since every distance passed in is then within `radius`.
      cost_[static_cast<size_t>(i)] += cost * (1 - (d - radius) / margin);
    }
  });
}

void NavGrid::Penalise(const Footprint& shape, float radius, float cost) {
  ForCellsNear(shape, radius, [&](int i, float) { cost_[static_cast<size_t>(i)] += cost; });
}

bool NavGrid::Passable(Ground p) const {
  const int i = CellOf(p);
  return i >= 0 && !closed_[static_cast<size_t>(i)];
}

std::optional<Ground> NavGrid::Nearest(Ground p, float reach,
                                       const std::function<bool(Ground)>& wanted) const {
  const int start = CellOf(p);
  if (start < 0) return std::nullopt;
  // Breadth first over every cell, open or not, so a start inside an obstacle finds its way out.
  std::vector<uint8_t> seen(closed_.size(), 0);
  std::deque<int> queue{start};
  seen[static_cast<size_t>(start)] = 1;
  std::optional<Ground> best;
  float bestDistance = reach;
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    const Ground at = CentreOf(i);
    const float d = Platform::Distance(at, p);
    // Cells more than one cell beyond the best find are not spread from; the slack lets the search
    // pass through a slightly farther cell to reach a nearer one.
    if (d > bestDistance + cell_) continue;
    if (!closed_[static_cast<size_t>(i)] && d <= bestDistance && wanted(at)) {
      best = at;
      bestDistance = d;
    }
    const int x = i % width_, y = i / width_;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (!Inside(x + dx, y + dy)) continue;
      const int j = Index(x + dx, y + dy);
      if (seen[static_cast<size_t>(j)]) continue;
      seen[static_cast<size_t>(j)] = 1;
      queue.push_back(j);
    }
  }
  return best;
}

std::vector<Ground> NavGrid::Path(Ground from, Ground to) const {
  const auto open = [](Ground) { return true; };
  const auto start = Passable(from) ? std::optional<Ground>(from) : Nearest(from, 3, open);
  const auto goal = Passable(to) ? std::optional<Ground>(to) : Nearest(to, 3, open);
  if (!start || !goal) return {};
  const int s = CellOf(*start), g = CellOf(*goal);

  const size_t n = closed_.size();
  std::vector<float> best(n, 1e30f);
  std::vector<int> parent(n, -1);
  std::vector<uint8_t> done(n, 0);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
  const Ground goalCentre = CentreOf(g);
  // Length of the shortest eight-way walk on an open grid: 3 across and 1 up gives 3.41. As long
  // as extra costs are not negative it never overestimates, so the goal's cost is final once it is
  // popped.
  auto heuristic = [&](int i) {
    const Ground d = CentreOf(i) - goalCentre;
    const float ax = std::abs(d.x), ay = std::abs(d.y);
    return std::max(ax, ay) + 0.41421356f * std::min(ax, ay);
  };
  best[static_cast<size_t>(s)] = 0;
  frontier.push({heuristic(s), s});
  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                       {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  while (!frontier.empty()) {
    const int i = frontier.top().second;
    frontier.pop();
    // A cell is pushed again whenever a cheaper way to it turns up; its older entries are dropped
    // here.
    if (done[static_cast<size_t>(i)]) continue;
    done[static_cast<size_t>(i)] = 1;
    if (i == g) break;
    const int x = i % width_, y = i / width_;
    for (const auto& step : kSteps) {
      const int nx = x + step[0], ny = y + step[1];
      if (!Inside(nx, ny)) continue;
      const int j = Index(nx, ny);
      if (closed_[static_cast<size_t>(j)] || done[static_cast<size_t>(j)]) continue;
      const bool diagonal = step[0] && step[1];
      // No squeezing past a corner diagonally.
      if (diagonal && (closed_[static_cast<size_t>(Index(nx, y))] ||
                       closed_[static_cast<size_t>(Index(x, ny))]))
        continue;
      const float length = (diagonal ? 1.41421356f : 1.0f) * cell_;
      // The extra cost of the cell being entered scales the step: a straight step of 0.25 into a
      // cell of cost 2 counts as 0.75.
      const float g2 = best[static_cast<size_t>(i)] + length * (1 + cost_[static_cast<size_t>(j)]);
      if (g2 < best[static_cast<size_t>(j)]) {
        best[static_cast<size_t>(j)] = g2;
        parent[static_cast<size_t>(j)] = i;
        frontier.push({g2 + heuristic(j), j});
      }
    }
  }
  if (!done[static_cast<size_t>(g)]) return {};
  std::vector<Ground> path;
  for (int i = g; i != s; i = parent[static_cast<size_t>(i)]) path.push_back(CentreOf(i));
  path.push_back(from);
  std::reverse(path.begin(), path.end());
  // An open `to` replaces its cell's centre; a closed one leaves the path ending at the
  // substitute's centre.
  if (Passable(to)) path.back() = to;
  return path;
}

}  // namespace Quillfen::App
