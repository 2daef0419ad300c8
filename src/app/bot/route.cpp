/*
 * Measures a list of points by arc length and steers along it. Aim projects the character onto the
 * segments just ahead and stores the progress, which At turns, with the lookahead added, back into
 * a place.
 */
#include "app/bot/route.h"

#include <algorithm>

namespace Quillfen::App {

using namespace Platform;

Route::Route(std::vector<Ground> points) : points_(std::move(points)) {
  float length = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) length += Distance(points_[i - 1], points_[i]);
    arc_.push_back(length);
  }
}

Ground Route::At(float arc) const {
  if (arc >= arc_.back()) return points_.back();
  // Finds the first point beyond `arc`: with arcs 0, 2 and 5, an `arc` of 3 lies a third of the
  // way along the second segment.
  const size_t i =
      static_cast<size_t>(std::upper_bound(arc_.begin(), arc_.end(), arc) - arc_.begin());
  const float span = arc_[i] - arc_[i - 1];
  const float t = span > 0 ? (arc - arc_[i - 1]) / span : 0;
  return LerpUnclamped(points_[i - 1], points_[i], t);
}

Ground Route::Aim(Ground at, float lookahead) {
  if (empty()) return at;
  // A short window ahead: a route that doubles back on itself is followed in order.
  constexpr size_t kWindow = 25;
  const size_t first = segment_;
  const float from = along_;
  float bestDistance = 1e30f;
  for (size_t i = first; i + 1 < points_.size() && i < first + kWindow; ++i) {
    const Ground a = points_[i], b = points_[i + 1];
    const Ground ab = b - a;
    const float length = SqrMagnitude(ab);
    float t = length > 0 ? std::clamp(Dot(at - a, ab) / length, 0.0f, 1.0f) : 0.0f;
    // On the segment reached last time progress cannot fall below the old mark, so a character
    // pushed back does not rewind the route.
    if (i == first && length > 0) t = std::max(t, (from - arc_[i]) / (arc_[i + 1] - arc_[i]));
    const float d = Distance(at, a + ab * t);
    if (d < bestDistance - 1e-4f) {
      bestDistance = d;
      segment_ = i;
      along_ = arc_[i] + t * (arc_[i + 1] - arc_[i]);
    }
  }
  deviation_ = bestDistance;
  return At(along_ + lookahead);
}

}  // namespace Quillfen::App
