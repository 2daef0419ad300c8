#pragma once

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"

namespace Platform {

// Anything the UI draws: it has a colour, and unless raycastTarget is off it catches the
// touches that land on its rectangle, in front of whatever is drawn before it.
class Graphic : public Reflect<Graphic> {
 public:
  static constexpr const char* kTypeName = "Graphic";
  static void Describe(Fields<Graphic>& f);

  Rgba color;
  bool raycastTarget = true;
};

}  // namespace Platform
