#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/rect.h"
#include "platform/math/vec.h"

namespace Platform {

// The root of a screen-space UI. It spans the whole screen; its content is authored at
// referenceResolution and scaled to the screen the game runs on.
class Canvas : public Reflect<Canvas> {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static void Describe(Fields<Canvas>& f);

  Vec2 referenceResolution{1080, 1920};
  // 0 scales by the width, 1 by the height; in between, a geometric blend of the two, so a
  // screen twice as wide and half as high keeps the scale at 0.5.
  float matchWidthOrHeight = 0;
  // Canvases at the top of their scene are drawn, and take touches, in this order (lowest
  // first, so highest in front); those of one order in hierarchy order. A pause panel stays
  // in front of what any level scene loaded later brings.
  int sortingOrder = 0;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The whole screen in canvas units, from the bottom-left corner.
  Rect rect() const;
};

// The root objects of the loaded scenes in the order the UI stacks them: by their canvas's
// sortingOrder (no canvas: 0), then in hierarchy order.
std::vector<GameObject*> UiRootsInOrder(const World& world);

}  // namespace Platform
