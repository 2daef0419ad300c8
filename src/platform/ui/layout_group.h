#pragma once

#include <utility>

#include "platform/content/reflect.h"
#include "platform/ui/text_anchor.h"

namespace Platform {

template <class E>
struct EnumNames;

enum class LayoutDirection { Horizontal, Vertical };

template <>
struct EnumNames<LayoutDirection> {
  static constexpr std::pair<LayoutDirection, const char*> kNames[] = {
      {LayoutDirection::Horizontal, "Horizontal"},
      {LayoutDirection::Vertical, "Vertical"},
  };
};

// Lines up the active children that have a UiRect inside its own rectangle: left to right, or
// top to bottom, in child order, spacing apart, within the padding. The row as a whole sits
// in the free space as childAlignment says. Children keep their own sizes, except along a
// force-expanded axis: along the row they then share the space equally, across it each one
// takes all of it.
//
// With fitLength the group's own length along the row (its sizeDelta there, so its anchors
// should meet on that axis) becomes what its children, their spacing and the padding take,
// about its pivot: a panel whose buttons come and go keeps no empty space where one was.
//
// The group lays its children out every frame before drawing; Rebuild() does it at once, for
// code that reads their rectangles in the same frame.
class LayoutGroup : public Reflect<LayoutGroup> {
 public:
  static constexpr const char* kTypeName = "LayoutGroup";
  static void Describe(Fields<LayoutGroup>& f);

  LayoutDirection direction = LayoutDirection::Vertical;
  float spacing = 0;
  float paddingLeft = 0;
  float paddingRight = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool fitLength = false;

  void Rebuild();

  void LateUpdate() override { Rebuild(); }
};

}  // namespace Platform
