#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

class DominoAsset;

namespace Quillfen::StackModule {

class PlayerStackObject;

// A production area: copies its template into a pile up to a capacity,
// refills it on a timer and hands out the top object on request.
class StackAreaController : public Platform::Reflect<StackAreaController> {
 public:
  static constexpr const char* kTypeName = "StackAreaController";
  static void Describe(Platform::Fields<StackAreaController>& f);

  Platform::Ref<Platform::GameObject> stackArea;
  Platform::Ref<Platform::GameObject> stackObject;
  int maxCapacity = 15;
  float productionDuration = 2;
  float productionSleep = 5;
  std::vector<Platform::Ref<PlayerStackObject>> playerStackObjects;
  bool isWorking = false;
  float timer = 0;
  Platform::Signal<PlayerStackObject&> OnProduce;
  Platform::Ref<PlayerStackObject> playerStackObject;
  Platform::Signal<> OnStack;

  // Hands out the top object of the pile; false when the pile is empty.
  bool StackObject(PlayerStackObject*& handedOut);
  void ToggleStatus(bool working);

  void Awake() override;
  void Update() override;

 private:
  float GetHeightOfObjects(float objectHeight) const;
  void ProduceOneObject();
};

}  // namespace Quillfen::StackModule
