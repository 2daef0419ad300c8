#pragma once

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

namespace Platform {

// A label drawn in its UI rectangle. Labels do not catch touches unless the content says so,
// so a caption laid over a button leaves the button pressable.
class Text : public Reflect<Text, Graphic> {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Describe(Fields<Text>& f);

  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 40;  // line height in canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

}  // namespace Platform
