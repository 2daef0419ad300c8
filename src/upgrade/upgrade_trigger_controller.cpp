/*
 * Drives the upgrade panel's visibility from an area's trigger. Awake subscribes to three signals:
 * entering is only passed on to this class's own listeners, the finished timer switches the panel
 * on, and leaving switches it off. The panel is looked up at each event, so no reference to it is
 * kept.
 */
#include "upgrade/upgrade_trigger_controller.h"

#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "level/level_selector.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/text.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;
namespace SaveKeys = Quillfen::Core::SaveKeys;

void UpgradeTriggerController::Describe(Fields<UpgradeTriggerController>&) {}

void UpgradeTriggerController::Awake() {
  areaTrigger = GetComponent<AreaTrigger>();
  if (!areaTrigger) return;
  areaTrigger->OnEnter.AddListener(this, [](UpgradeTriggerController& self, Collider& other) {
    self.OnPlayerTriggerEnter.Invoke(other);
  });
  // The panel is inactive between visits, so this lookup has to reach inactive objects as well;
  // one limited to active objects could not bring it back.
  areaTrigger->OnTimerDone.AddListener(this, [](UpgradeTriggerController& self) {
    if (auto* panel = self.world().FindObjectOfType<UpgradeUIController>(true))
      panel->gameObject().SetActive(true);
  });
  areaTrigger->OnExit.AddListener(this, [](UpgradeTriggerController& self, Collider&) {
    if (auto* panel = self.world().FindObjectOfType<UpgradeUIController>(true))
      panel->gameObject().SetActive(false);
  });
}
