/*
 * Offers the level's finale: SetDomino shows the control, starts the delayed effects and gives the
 * button a click handler that drops the trigger dominoes and hides the control again.
 */
#include "level/level_complete_trigger.h"

#include "core/game_controller.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "level/level_selector.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;

void LevelCompleteTrigger::Describe(Fields<LevelCompleteTrigger>& f) {
  f.field("button", &LevelCompleteTrigger::button);
}

void LevelCompleteTrigger::SetDomino(const std::vector<DominoController*>& dominoControllers,
                                     float dropSpeed) {
  gameObject().SetActive(true);
  StartCoroutine(Effects());
  if (!button) return;
  // LevelController can offer the finale again after a reset, and a handler left from the earlier
  // offer would run on the same click.
  button->onClick.RemoveAllListeners();
  // The handler keeps its own list, since the caller's vector is gone by the time of the click.
  std::vector<Ref<DominoController>> dominos(dominoControllers.begin(), dominoControllers.end());
  button->onClick.AddListener(this, [dominos, dropSpeed](LevelCompleteTrigger& self) {
    for (const auto& domino : dominos)
      if (domino) domino->DropDomino(Vec3::Zero(), dropSpeed);
    self.gameObject().SetActive(false);
  });
}

Routine LevelCompleteTrigger::Effects() {
  co_await Seconds{0.5f};
  LevelSelector::instance->levelCompleteEffects->SetActive(true);
}
