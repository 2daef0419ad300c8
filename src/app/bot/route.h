#pragma once

#include <vector>

#include "app/bot/footprint.h"

namespace Quillfen::App {

// A path for the character to follow, and how far along it the character is.
class Route {
 public:
  Route() = default;
  explicit Route(std::vector<Ground> points);

  bool empty() const { return points_.size() < 2; }
  // Follows the character to the nearest place on the route (never backwards) and
  // returns the place `lookahead` further on, the one to steer at.
  Ground Aim(Ground at, float lookahead);
  // The place `distance` further on from the character's place on the route.
  Ground Ahead(float distance) const { return At(along_ + distance); }
  // Left to walk from the character's place on the route.
  float Remaining() const { return arc_.empty() ? 0 : arc_.back() - along_; }
  // How far the character was from the route at the last Aim.
  float deviation() const { return deviation_; }

 private:
  Ground At(float arc) const;

  std::vector<Ground> points_;
  std::vector<float> arc_;  // length from the start to each point
  size_t segment_ = 0;
  float along_ = 0;
  float deviation_ = 0;
};

}  // namespace Quillfen::App
