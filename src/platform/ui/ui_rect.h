#pragma once

#include "platform/content/reflect.h"
#include "platform/math/rect.h"
#include "platform/math/vec.h"

namespace Platform {

// The rectangle of a UI object, relative to its parent's: anchors are fractions of the parent
// rectangle, the pivot a fraction of this one. With both anchors at one point, sizeDelta is
// the size and anchoredPosition the offset of the pivot from the anchor point; with anchors
// apart, the rectangle stretches with its parent and sizeDelta is what it adds to the span.
//
// The chain of parents ends at the nearest Canvas; a parent without a UiRect is passed
// through. The transform's local position is not used; its local scale scales the rectangle
// and its children about the pivot, so a punched button grows where it stands.
class UiRect : public Reflect<UiRect> {
 public:
  static constexpr const char* kTypeName = "UiRect";
  static void Describe(Fields<UiRect>& f);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // This rectangle in its own canvas units, the pivot at the origin (before any scale).
  Rect rect() const;
  // In screen pixels from the bottom-left corner.
  Rect ScreenRect() const;
};

// The rectangle of any UI object: its UiRect's, the whole screen for a Canvas object, and for
// an object with neither, its nearest such ancestor's (the whole screen at the top). Local
// rectangles are in the object's own units with its pivot at the origin; its children are
// placed in it.
Rect LocalRectOf(const GameObject& object);
Rect ScreenRectOf(const GameObject& object);

}  // namespace Platform
