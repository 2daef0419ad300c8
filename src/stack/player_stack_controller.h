#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"

namespace Platform {
class Collider;
}
class DominoSlotController;

namespace Quillfen::StackModule {

class PlayerStackObject;
class StackAreaController;

// The stack of dominoes the character carries: it takes a production area's
// top object at a fixed pace while the character stands there, and sends the
// topmost domino of a slot's kind into each empty slot the character walks out of.
class PlayerStackController : public Platform::Reflect<PlayerStackController> {
 public:
  static constexpr const char* kTypeName = "PlayerStackController";
  static void Describe(Platform::Fields<PlayerStackController>& f);

  Platform::Ref<Platform::GameObject> stackArea;
  float stackDuration = 0.2f;
  int maxStackSize = 5;
  float capacityLevel = 0;
  std::vector<Platform::Ref<PlayerStackObject>> stackedObjects;
  Platform::Ref<StackAreaController> stackAreaController;
  float currentStackDuration = 0;
  // Shown over the top of the stack while it is full, where the content put it across; optional.
  Platform::Ref<Platform::GameObject> fullSign;
  float fullSignGap = 0.45f;  // from the top of the stack to the sign

  int StackedObjectsCount() const { return static_cast<int>(stackedObjects.size()); }
  float Capacity() const { return static_cast<float>(maxStackSize) + 3 * capacityLevel; }
  // Throws the whole stack away, with the first feedback found on `go`.
  void TrashStackedObjects(Platform::GameObject& go);
  // The slots a domino sent from the stack is on its way to, until it lands in them.
  const std::vector<Platform::Ref<DominoSlotController>>& awaitedSlots() const { return awaited_; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void PlayerOntriggerEnter(Platform::Collider& other);
  void PlayerOntriggerExit(Platform::Collider& other);
  void ShowFullSign();
  void SetStackedObjectsYPos();
  float GetHeightOfObjects() const;
  void ResetStackedObjects();

  std::vector<Platform::Ref<DominoSlotController>> awaited_;
};

}  // namespace Quillfen::StackModule
