#pragma once

#include <utility>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/rect.h"
#include "platform/math/vec.h"

namespace Platform {

template <class E>
struct EnumNames;

// How a canvas scales its reference resolution to the screen.
enum class ScreenMatchMode {
  // By the width, the height or a blend of the two (matchWidthOrHeight).
  MatchWidthOrHeight,
  // As large as it can be while the whole reference fits in both directions, so a wide screen
  // or a tablet shows everything whole, with room to spare on one axis.
  Expand,
};

template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr std::pair<ScreenMatchMode, const char*> kNames[] = {
      {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
      {ScreenMatchMode::Expand, "Expand"},
  };
};

// The root of a screen-space UI. It spans the whole screen; its content is authored at
// referenceResolution and scaled to the screen's safe area (Input::safeInsets), the part
// clear of notches and home bars.
//
// Its children are placed in the safe area, except a child stretched over the whole canvas
// (anchors (0, 0) and (1, 1)): that one spans the whole screen, so a backdrop reaches under a
// notch, and places its own children in all of it.
class Canvas : public Reflect<Canvas> {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<Canvas>& f);

  Vec2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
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
  // The safe area in canvas units, in the same frame as rect().
  Rect safeRect() const;
};

// The root objects of the loaded scenes in the order the UI stacks them: by their canvas's
// sortingOrder (no canvas: 0), then in hierarchy order.
std::vector<GameObject*> UiRootsInOrder(const World& world);

}  // namespace Platform
