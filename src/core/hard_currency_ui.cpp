/*
 * Shows the saved balance as text and punches the icon when currency is earned. Start writes the
 * first number and subscribes to the controller's signal; after that each signal runs Refresh,
 * which reads the save again.
 */
#include "core/hard_currency_ui.h"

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

void HardCurrencyUI::Describe(Fields<HardCurrencyUI>& f) {
  f.field("text", &HardCurrencyUI::text)
      .field("icon", &HardCurrencyUI::icon)
      .field("animateCompleted", &HardCurrencyUI::animateCompleted);
}

void HardCurrencyUI::Start() {
  if (text) text->text = std::to_string(world().save().GetInt(SaveKeys::kHardCurrency, 0));
  if (GameController::instance)
    GameController::instance->OnHardCurrencyChange.AddListener(
        this, [](HardCurrencyUI& self, bool animate) { self.Refresh(animate); });
}

void HardCurrencyUI::Refresh(bool animate) {
  if (text) text->text = std::to_string(world().save().GetInt(SaveKeys::kHardCurrency, 0));
  // animateCompleted is false while a punch runs, so a second gain in that time updates the number
  // but starts no overlapping punch.
  if (!animate || !animateCompleted || !icon) return;
  Ref<HardCurrencyUI> self(this);
  world()
      .Get<Tweens>()
      ->PunchScale(icon->transform(), Vec3{0.3f, 0.3f, 0.3f}, 0.1f, 1, 1)
      .OnComplete([self] {
        // The component may be gone when the tween ends, so the reference is tested first.
        if (self) self->animateCompleted = true;
      });
  animateCompleted = false;
}

}  // namespace Quillfen::Core
