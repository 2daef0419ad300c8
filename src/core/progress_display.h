#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class Image;
}

// The root of a stay's progress display made on demand from a template: the parts its area
// trigger drives, the image that runs down over the stay and the icon beside it.
class ProgressDisplay : public Platform::Reflect<ProgressDisplay> {
 public:
  static constexpr const char* kTypeName = "ProgressDisplay";
  static void Describe(Platform::Fields<ProgressDisplay>& f);

  Platform::Ref<Platform::Image> fill;
  Platform::Ref<Platform::Image> icon;
};
