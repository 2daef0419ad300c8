#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

class DominoAsset;

namespace Quillfen::StackModule {
class PlayerStackObject;
class StackAreaController;
}  // namespace Quillfen::StackModule

// Stamps every domino its production area makes with the area's kind, and shows that kind
// on the area's pad.
class DominoStackAreaController : public Platform::Reflect<DominoStackAreaController> {
 public:
  static constexpr const char* kTypeName = "DominoStackAreaController";
  static void Describe(Platform::Fields<DominoStackAreaController>& f);

  Platform::Ref<DominoAsset> dominoAsset;
  Platform::Ref<Quillfen::StackModule::StackAreaController> stackAreaController;

  void Awake() override;

 private:
  void Stamp(Quillfen::StackModule::PlayerStackObject& produced);
};
