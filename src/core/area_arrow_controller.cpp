/*
 * Shows the arrow at once and reports it to the level session as a mission after a delay;
 * Completed ends that mission and hides the arrow.
 */
#include "core/area_arrow_controller.h"

#include "core/level_session.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/scene/game_object.h"

namespace Quillfen::Core {

using namespace Platform;

void AreaArrowController::Describe(Fields<AreaArrowController>& f) {
  f.field("delay", &AreaArrowController::delay)
      .field("virtualCamera", &AreaArrowController::virtualCamera);
}

void AreaArrowController::Activate() {
  gameObject().SetActive(true);
  StartCoroutine(DelayCoroutine());
}

Routine AreaArrowController::DelayCoroutine() {
  // Activate does not wait for this; only the coroutine does.
  co_await Seconds{delay};
  LevelSession::instance->StartMission(*this);
}

void AreaArrowController::Completed() {
  // Called even if the delay has not yet run out.
  LevelSession::instance->EndMission(*this);
  gameObject().SetActive(false);
}

}  // namespace Quillfen::Core
