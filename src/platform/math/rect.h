#pragma once

#include "platform/math/vec.h"

namespace Platform {

// Axis-aligned rectangle from its lower-left corner (screen and UI space: y grows upwards).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }

  // The lower and left edges belong to the rectangle, the upper and right ones do not, so
  // rectangles that tile the screen never both claim a touch.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
  }
};

}  // namespace Platform
