#pragma once

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"

namespace Platform {

// A highlight drawn around the meshes of its object and its children while it is enabled.
class Outline : public Reflect<Outline> {
 public:
  static constexpr const char* kTypeName = "Outline";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<Outline>& f);

  Rgba color;
  float width = 4;  // screen pixels
};

}  // namespace Platform
