/*
 * Derives one scale from the safe area and the reference resolution, then uses it to express both
 * the whole screen and the safe area in canvas units. Nothing is cached: each call reads the
 * screen size and insets from the world's input again.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/content/fields.h"
#include "platform/scene/world.h"

namespace Platform {

void Canvas::Describe(Fields<Canvas>& f) {
  f.field("referenceResolution", &Canvas::referenceResolution)
      .field("screenMatchMode", &Canvas::screenMatchMode)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

float Canvas::scaleFactor() const {
  const Input& input = world().input();
  const ScreenInsets insets = input.safeInsets();
  const float width = static_cast<float>(input.screenWidth()) - insets.left - insets.right;
  const float height = static_cast<float>(input.screenHeight()) - insets.top - insets.bottom;
  // A screen or reference without area would give an infinite or zero scale.
  if (width <= 0 || height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(width / referenceResolution.x, height / referenceResolution.y);
  const float logWidth = std::log2(width / referenceResolution.x);
  const float logHeight = std::log2(height / referenceResolution.y);
  const float match = Clamp01(matchWidthOrHeight);
  // Blending logarithms gives a geometric mean: ratios of 4 and 1 at match 0.5 have logs 2 and 0,
  // so the scale is 2, not 2.5.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Rect Canvas::rect() const {
  const Input& input = world().input();
  const float scale = scaleFactor();
  // The scale comes from the safe area but the size from the full screen, so insets make this
  // larger than the fitted area.
  return {0, 0, static_cast<float>(input.screenWidth()) / scale,
          static_cast<float>(input.screenHeight()) / scale};
}

Rect Canvas::safeRect() const {
  const Input& input = world().input();
  const ScreenInsets insets = input.safeInsets();
  const float scale = scaleFactor();
  return {insets.left / scale, insets.bottom / scale,
          (static_cast<float>(input.screenWidth()) - insets.left - insets.right) / scale,
          (static_cast<float>(input.screenHeight()) - insets.top - insets.bottom) / scale};
}

}  // namespace Platform
