/*
 * Ties an area's finished timer to the carried stack. Awake subscribes once, and each firing looks
 * up the stack controller afresh and passes it this area's object; without a trigger or a
 * controller nothing happens.
 */
#include "stack/trash_area_controller.h"

#include "core/area_trigger.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "stack/player_stack_controller.h"

namespace Quillfen::StackModule {

using namespace Platform;

void TrashAreaController::Describe(Fields<TrashAreaController>&) {}

void TrashAreaController::Awake() {
  areaTrigger = GetComponent<AreaTrigger>();
  if (!areaTrigger) return;
  areaTrigger->OnTimerDone.AddListener(this, [](TrashAreaController& self) {
    if (auto* stack = self.world().FindObjectOfType<PlayerStackController>())
      stack->TrashStackedObjects(self.gameObject());
  });
}

}  // namespace Quillfen::StackModule
