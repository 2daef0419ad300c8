/*
 * Runs one guidance arrow through its mission: it is shown, and after a delay joins the player's
 * waiting missions and the level selector starts its zoom for it. Completing it withdraws the
 * mission and hides the arrow.
 */
#include "guidance/area_arrow_controller.h"

#include "level/level_selector.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/scene/game_object.h"
#include "player/player_controller.h"

namespace Quillfen::Core {

using namespace Platform;
using LevelModule::LevelSelector;

void AreaArrowController::Describe(Fields<AreaArrowController>& f) {
  f.field("delay", &AreaArrowController::delay)
      .field("virtualCamera", &AreaArrowController::virtualCamera);
}

// The object is activated first because the delay runs as a coroutine of this arrow itself.
void AreaArrowController::Activate() {
  gameObject().SetActive(true);
  StartCoroutine(DelayCoroutine());
}

Routine AreaArrowController::DelayCoroutine() {
  co_await Seconds{delay};
  LevelSelector& selector = *LevelSelector::instance;
  selector.playerController->AddWaitingMission(this, true);
  // The zoom belongs to the selector, so hiding this arrow does not cut it short.
  selector.StartCoroutine(selector.ZoomIn(this));
}

void AreaArrowController::Completed() {
  LevelSelector::instance->playerController->RemoveWaitingMission(this);
  gameObject().SetActive(false);
}

}  // namespace Quillfen::Core
