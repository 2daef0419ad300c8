/*
 * Floats a pop-up with an amount, then credits that amount and destroys the object. ShowPoint
 * places and activates it and starts the coroutine, which runs the tween and a wait of the same
 * duration side by side.
 */
#include "core/one_point_controller.h"

#include "core/game_controller.h"
#include "core/save_keys.h"
#include "platform/content/fields.h"
#include "platform/render/text_mesh.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/tween/tweens.h"
#include "platform/ui/text.h"

namespace Quillfen::Core {

using namespace Platform;

void OnePointController::Describe(Fields<OnePointController>& f) {
  f.field("animationDirection", &OnePointController::animationDirection)
      // The coins are paid when the pop-up has risen: one that never ends never pays.
      .field("animationDuration", &OnePointController::animationDuration, Range::Between(0, 10))
      .field("easeSettings", &OnePointController::easeSettings)
      .field("text", &OnePointController::text);
}

void OnePointController::ShowPoint(Vec3 pos, int amount) {
  transform().SetPosition(pos);
  // Without a parent, the local position the coroutine moves is the world position, and the pop-up
  // no longer follows its former parent.
  gameObject().SetParent(nullptr, true);
  gameObject().SetActive(true);
  StartCoroutine(ShowPointEnumarator(amount));
}

Routine OnePointController::ShowPointEnumarator(int amount) {
  if (text) text->Show("popup.coins", {std::to_string(amount)});
  // Only the y of animationDirection counts: with the default of 1, a pop-up starting at height 2
  // ends at 3.
  const Vec3 target = transform().localPosition() + Vec3{0, animationDirection.y, 0};
  world().Get<Tweens>()->LocalMove(transform(), target, animationDuration).SetEase(easeSettings);
  co_await Seconds{animationDuration};
  co_await NextFixedStep{};
  // The amount is paid before Destroy, which removes the object this coroutine belongs to.
  if (GameController::instance) GameController::instance->AddHardCurrency(amount);
  world().Destroy(gameObject());
}

}  // namespace Quillfen::Core
