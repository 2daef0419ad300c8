#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

class AreaTrigger;

namespace Quillfen::StackModule {

// Throws the carried stack away once the character has stood in the area for a second.
class TrashAreaController : public Platform::Reflect<TrashAreaController> {
 public:
  static constexpr const char* kTypeName = "TrashAreaController";
  static void Describe(Platform::Fields<TrashAreaController>& f);

  Platform::Ref<AreaTrigger> areaTrigger;

  void Awake() override;
};

}  // namespace Quillfen::StackModule
