/*
 * Works out where UI rectangles lie by recursing from an object through its parents to a canvas or
 * the top of the scene, then applying anchors, pivot, offset and scale level by level on the way
 * back. No result is stored here, so a query walks the whole chain again and follows changes made
 * earlier in the same frame.
 */
#include "platform/ui/ui_rect.h"

#include <cmath>

#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"

namespace Platform {

namespace {

// An object's rectangle in its own units, and how those units map to screen pixels.
struct Space {
  Rect rect;
  Rect safe;    // where its children other than full-span ones are placed; a canvas's safe area
  Vec2 origin;  // screen position of the local origin
  Vec2 scale;   // screen pixels per local unit
};

Space ScreenSpace(World& world) {
  const Input& input = world.input();
  const Rect screen{0, 0, static_cast<float>(input.screenWidth()),
                    static_cast<float>(input.screenHeight())};
  return {screen, screen, {0, 0}, {1, 1}};
}

// The comparison is exact: an anchor even slightly off a corner places the rectangle in the safe
// area instead.
bool SpansWholeParent(const UiRect& ui) {
  return ui.anchorMin.x == 0 && ui.anchorMin.y == 0 && ui.anchorMax.x == 1 && ui.anchorMax.y == 1;
}

Space SpaceOf(const GameObject& go);

Space ParentSpaceOf(const GameObject& go) {
  return go.parent() ? SpaceOf(*go.parent()) : ScreenSpace(go.world());
}

Space SpaceOf(const GameObject& go) {
  // Checked before UiRect, so a canvas ends the recursion even when its object has both or sits
  // under another canvas.
  if (const Canvas* canvas = go.GetComponent<Canvas>()) {
    const float s = canvas->scaleFactor();
    return {canvas->rect(), canvas->safeRect(), {0, 0}, {s, s}};
  }
  const UiRect* ui = go.GetComponent<UiRect>();
  if (!ui) return ParentSpaceOf(go);
  const Space parent = ParentSpaceOf(go);
  const Rect p = SpansWholeParent(*ui) ? parent.rect : parent.safe;
  const Vec2 anchorLow{p.x + ui->anchorMin.x * p.width, p.y + ui->anchorMin.y * p.height};
  const Vec2 anchorHigh{p.x + ui->anchorMax.x * p.width, p.y + ui->anchorMax.y * p.height};
  const Vec2 span = anchorHigh - anchorLow;
  const Vec2 size = span + ui->sizeDelta;
  // Along one axis, with a parent from 0 to 200, anchors 0.25 and 0.75, sizeDelta -20, pivot 0.5
  // and no offset: the span is 50 to 150, the size 80 and the pivot at 100, so the rectangle
  // covers 60 to 140.
  const Vec2 pivotAt = anchorLow + Scale(span, ui->pivot) + ui->anchoredPosition;
  const Vec3 localScale = go.transform().localScale();
  const Rect own{-ui->pivot.x * size.x, -ui->pivot.y * size.y, size.x, size.y};
  // The pivot is placed with the parent's scale alone; the object's own scale goes only into the
  // returned one, so it resizes the rectangle and its children without moving the pivot.
  return {own, own, parent.origin + Scale(parent.scale, pivotAt),
          Scale(parent.scale, {localScale.x, localScale.y})};
}

Rect ToScreen(const Space& space) {
  const Vec2 a = space.origin + Scale(space.scale, {space.rect.x, space.rect.y});
  const Vec2 b = space.origin + Scale(space.scale, {space.rect.xMax(), space.rect.yMax()});
  // A negative scale mirrors the rectangle; it still covers the same pixels.
  const Vec2 low = Min(a, b);
  const Vec2 high = Max(a, b);
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace

void UiRect::Describe(Fields<UiRect>& f) {
  f.field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("anchoredPosition", &UiRect::anchoredPosition)
      .field("sizeDelta", &UiRect::sizeDelta);
}

Rect UiRect::rect() const { return LocalRectOf(gameObject()); }

Rect UiRect::ScreenRect() const { return ScreenRectOf(gameObject()); }

Rect LocalRectOf(const GameObject& object) { return SpaceOf(object).rect; }

Rect ScreenRectOf(const GameObject& object) { return ToScreen(SpaceOf(object)); }

}  // namespace Platform
