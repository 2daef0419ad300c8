/*
 * Reduces boxes and circles to convex outlines on the ground plus a height span, and answers how
 * far a point lies from them. FootprintOf projects a box's corners and lets Hull order them;
 * FootprintCache keeps the result until the box changes. The inside tests look only at the sign of
 * cross products, so an outline must be convex and counter-clockwise. Hull and Disc both deliver
 * it that way.
 */
#include "app/bot/footprint.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

// Positive when b lies to the left of the line from o to a: with o (0, 0), a (1, 0) and b (0, 1)
// it is 1. Zero means all three are in line.
float Cross(Ground o, Ground a, Ground b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain; the outline comes out counter-clockwise.
std::vector<Ground> Hull(std::vector<Ground> points) {
  std::sort(points.begin(), points.end(),
            [](Ground a, Ground b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<Ground> hull(2 * points.size());
  size_t k = 0;
  // The lower chain, left to right. Testing for <= 0 rather than < 0 also drops repeated points
  // and points along a straight edge, which matters because an upright box's top and bottom
  // corners land on the same ground points.
  for (Ground p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The upper chain, right to left, starting at the last point but one since the last is already
  // in. The bound in lower keeps this pass from removing points of the finished lower chain.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The upper chain ends on the point the lower one began with, so that repeat is cut off.
  hull.resize(k - 1);
  return hull;
}

float SegmentDistance(Ground p, Ground a, Ground b) {
  const Ground ab = b - a;
  const float length = SqrMagnitude(ab);
  // An edge of no length would divide by zero; it counts as the point a.
  const float t = length > 0 ? std::clamp(Dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
  return Platform::Distance(p, a + ab * t);
}

}  // namespace

bool Footprint::Contains(Ground p) const {
  if (outline.size() < 3) return false;
  for (size_t i = 0; i < outline.size(); ++i)
    if (Cross(outline[i], outline[(i + 1) % outline.size()], p) < 0) return false;
  return true;
}

// The same sums as Contains and SegmentDistance, in one pass and spelt out: the grid asks
// this of thousands of cells at each plan, where an unoptimised build pays for every call.
float Footprint::Distance(Ground p) const {
  const size_t n = outline.size();
  // An empty outline is far from everything, so it never counts as near.
  if (n == 0) return 1e9f;
  bool inside = n >= 3;
  float nearest = 1e18f;  // squared
  for (size_t i = 0; i < n; ++i) {
    const Ground a = outline[i];
    const Ground b = outline[i + 1 < n ? i + 1 : 0];
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float apx = p.x - a.x, apy = p.y - a.y;
    if (abx * apy - aby * apx < 0) inside = false;
    const float length = abx * abx + aby * aby;
    float t = length > 0 ? (apx * abx + apy * aby) / length : 0.0f;
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    const float dx = p.x - (a.x + abx * t), dy = p.y - (a.y + aby * t);
    nearest = std::min(nearest, dx * dx + dy * dy);
  }
  // The root is taken once, at the end: a point 3 and 4 units off the nearest corner has 25 here
  // and returns 5.
  return inside ? 0 : std::min(1e9f, std::sqrt(nearest));
}

// For a square with sides of 2, the middle gives 1 and a point half a unit outside an edge gives
// -0.5.
float Footprint::Depth(Ground p) const {
  if (!Contains(p)) return -Distance(p);
  float depth = 1e9f;
  for (size_t i = 0; i < outline.size(); ++i)
    depth = std::min(depth, SegmentDistance(p, outline[i], outline[(i + 1) % outline.size()]));
  return depth;
}

Ground Footprint::Centre() const {
  Ground sum;
  for (Ground p : outline) sum += p;
  return outline.empty() ? sum : sum / static_cast<float>(outline.size());
}

// An empty outline leaves min above max, so a loop from one to the other does nothing.
void Footprint::Bounds(Ground* min, Ground* max) const {
  *min = {1e9f, 1e9f};
  *max = {-1e9f, -1e9f};
  for (Ground p : outline) {
    *min = Min(*min, p);
    *max = Max(*max, p);
  }
}

Footprint FootprintOf(const BoxCollider& box) {
  const Transform& t = box.transform();
  const Vec3 half = box.size() * 0.5f;
  Footprint f;
  f.bottom = 1e9f;
  f.top = -1e9f;
  std::vector<Ground> corners;
  // Each bit of i picks the side on one axis: i = 5 is +x, -y, +z. All eight corners are needed
  // because a tilted box may have any of them on its outline.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = box.center() + Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                           i & 4 ? half.z : -half.z};
    const Vec3 world = t.TransformPoint(local);
    corners.push_back(OnGround(world));
    f.bottom = std::min(f.bottom, world.y);
    f.top = std::max(f.top, world.y);
  }
  f.outline = Hull(std::move(corners));
  return f;
}

// The reference stays good until Clear, but a later call for the same box may overwrite what it
// refers to. Copy it to keep a snapshot.
const Footprint& FootprintCache::Of(const BoxCollider& box) {
  const Handle handle = box.handle();
  const uint64_t key = uint64_t{handle.index} << 32 | handle.generation;
  const uint64_t version = box.transform().HierarchyVersion();
  auto [it, added] = entries_.try_emplace(key);
  Entry& entry = it->second;
  if (added || entry.version != version || entry.center != box.center() ||
      entry.size != box.size()) {
    entry.version = version;
    entry.center = box.center();
    entry.size = box.size();
    entry.footprint = FootprintOf(box);
  }
  return entry.footprint;
}

Footprint Disc(Ground centre, float radius, float bottom, float top) {
  Footprint f;
  f.bottom = bottom;
  f.top = top;
  // The corners lie on the circle, so the sides run slightly inside it: at the middle of a side
  // the outline reaches about 0.97 of the radius.
  constexpr int kSides = 12;
  for (int i = 0; i < kSides; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSides;
    f.outline.push_back(centre + Ground{std::cos(a), std::sin(a)} * radius);
  }
  return f;
}

}  // namespace Quillfen::App
