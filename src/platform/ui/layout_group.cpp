/*
 * Lays a group's active children out in a row or column. Rebuild measures the children, optionally
 * fits the group's own length to them, stretches them where asked, then walks a cursor along the
 * row and writes each child's anchors, size and position. One code path serves both directions by
 * indexing the axes, and the order matters because each stage uses the sizes left by the one
 * before.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_rect.h"

namespace Platform {

void LayoutGroup::Describe(Fields<LayoutGroup>& f) {
  f.field("direction", &LayoutGroup::direction)
      .field("spacing", &LayoutGroup::spacing)
      .field("paddingLeft", &LayoutGroup::paddingLeft)
      .field("paddingRight", &LayoutGroup::paddingRight)
      .field("paddingTop", &LayoutGroup::paddingTop)
      .field("paddingBottom", &LayoutGroup::paddingBottom)
      .field("childAlignment", &LayoutGroup::childAlignment)
      .field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
      .field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight)
      .field("fitLength", &LayoutGroup::fitLength)
      .method("Rebuild", &LayoutGroup::Rebuild);
}

void LayoutGroup::Rebuild() {
  struct Item {
    UiRect* rect;
    Vec2 size;
  };
  std::vector<Item> items;
  for (GameObject* child : gameObject().children()) {
    // Inactive children take neither space nor a gap, so the others close up.
    if (!child->activeInHierarchy()) continue;
    if (UiRect* rect = child->GetComponent<UiRect>()) {
      const Rect r = rect->rect();
      items.push_back({rect, {r.width, r.height}});
    }
  }
  if (items.empty()) return;

  const bool horizontal = direction == LayoutDirection::Horizontal;
  // Axis indices (0 x, 1 y) along the row and across it.
  const int along = horizontal ? 0 : 1;
  const int across = 1 - along;
  auto axis = [](Vec2& v, int k) -> float& { return k == 0 ? v.x : v.y; };
  auto get = [](Vec2 v, int k) { return k == 0 ? v.x : v.y; };
  const bool expandAlong = horizontal ? childForceExpandWidth : childForceExpandHeight;
  const bool expandAcross = horizontal ? childForceExpandHeight : childForceExpandWidth;
  const float count = static_cast<float>(items.size());
  // There is one gap fewer than items; the early return above keeps count at 1 or more, so
  // dividing by it is defined.
  const float gaps = spacing * (count - 1);

  // Fitting is skipped when children expand along the row, since each length would then depend on
  // the other.
  if (fitLength && !expandAlong) {
    if (UiRect* self = GetComponent<UiRect>()) {
      float length = gaps + (horizontal ? paddingLeft + paddingRight : paddingTop + paddingBottom);
      for (const Item& item : items) length += get(item.size, along);
      axis(self->sizeDelta, along) = length;
    }
  }
  // Read only after the fitted length is stored, because all placement below starts from this
  // rectangle.
  const Rect own = LocalRectOf(gameObject());
  const Vec2 contentLow{own.x + paddingLeft, own.y + paddingBottom};
  const Vec2 contentSize{own.width - paddingLeft - paddingRight,
                         own.height - paddingTop - paddingBottom};

  // Expanded sizes come from the group alone, never from the children's current sizes, so a
  // layout stays the same however often it runs and follows children that come and go.
  if (expandAlong)
    for (Item& item : items) axis(item.size, along) = (get(contentSize, along) - gaps) / count;
  if (expandAcross)
    for (Item& item : items) axis(item.size, across) = get(contentSize, across);
  float total = gaps;
  for (const Item& item : items) total += get(item.size, along);

  const Vec2 align = AnchorFraction(childAlignment);
  // Rows run left to right and columns top to bottom, so a column's start is its top.
  const float slack = get(contentSize, along) - total;
  // With a content width of 300 and a total of 220, slack is 80 and a centred row starts 40 in
  // from the left. Slack goes negative when the children don't fit, and a centred row then
  // overflows both ends equally.
  float cursor = horizontal ? contentLow.x + slack * align.x
                            : contentLow.y + contentSize.y - slack * (1 - align.y);
  const Vec2 groupTopLeft{own.x, own.yMax()};
  for (const Item& item : items) {
    Vec2 low;
    if (horizontal) {
      low.x = cursor;
      cursor += item.size.x + spacing;
    } else {
      // A column moves down before placing, because low is the item's bottom edge while the cursor
      // stands at its top.
      cursor -= item.size.y;
      low.y = cursor;
      cursor -= spacing;
    }
    axis(low, across) = get(contentLow, across) +
                        (get(contentSize, across) - get(item.size, across)) * get(align, across);
    UiRect& rect = *item.rect;
    // Both anchors sit on the group's top-left corner, so sizeDelta is the plain size; whatever
    // anchors the child had are overwritten.
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.sizeDelta = item.size;
    // The position is that of the pivot, measured from the top-left corner: low (-110, -50), size
    // 100 by 100, pivot (0.5, 0.5) and corner (-150, 50) give (90, -50).
    rect.anchoredPosition = low + Scale(item.size, rect.pivot) - groupTopLeft;
  }
}

}  // namespace Platform
