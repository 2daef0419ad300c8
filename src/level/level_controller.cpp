#include "level/level_controller.h"

#include "core/game_controller.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "level/level_complete_trigger.h"
#include "level/level_selector.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;

void LevelController::Describe(Fields<LevelController>& f) {
  f.field("virtualCamera", &LevelController::virtualCamera)
      .field("dominoChainControllers", &LevelController::dominoChainControllers)
      .field("dominoDropSpeed", &LevelController::dominoDropSpeed,
             Range::AboveUpTo(0, DominoController::kMaxDropSeconds))
      .field("completeUiActive", &LevelController::completeUiActive)
      .field("totalDominoCount", &LevelController::totalDominoCount)
      .field("totalSlotCount", &LevelController::totalSlotCount)
      .field("dominoCoroutine", &LevelController::dominoCoroutine);
}

void LevelController::Awake() {
  dominoChainControllers.clear();
  for (DominoChainController* chain : world().FindObjectsOfType<DominoChainController>()) {
    dominoChainControllers.push_back(chain);
    chain->levelController = this;
  }
}

void LevelController::Update() {
  if (!GameController::instance || !GameController::instance->IsRunning()) return;
  totalDominoCount = 0;
  totalSlotCount = 0;
  int claimed = 0;
  for (const auto& chain : dominoChainControllers) {
    if (!chain) continue;
    totalDominoCount += chain->dominoCount();
    totalSlotCount += chain->slotCount();
    claimed += chain->claimedSlotCount();
  }
  LevelSelector& selector = *LevelSelector::instance;
  selector.SetLevelProgress(static_cast<float>(totalSlotCount),
                            static_cast<float>(totalDominoCount));
  // The count moves the moment a domino leaves the stack for its slot, not when it lands.
  selector.SetFilledSlots(claimed, totalSlotCount);
  if (completeUiActive || totalDominoCount < totalSlotCount) return;
  // A chain reaction under way (the player pushed one over) empties slots once it has
  // settled; the finale waits for that instead of being offered over a falling chain.
  for (const auto& chain : dominoChainControllers)
    if (chain && chain->anyBrokenDomino()) return;

  completeUiActive = true;
  if (selector.playerController) {
    selector.playerController->ResetPlayerPosition();
    selector.playerController->TogglePlayer(false);
  }
  std::vector<DominoController*> triggers;
  for (DominoController* domino : world().FindObjectsOfType<DominoController>())
    if (domino->isTrigger) triggers.push_back(domino);
  if (auto* trigger = world().FindObjectOfType<LevelCompleteTrigger>(true))
    trigger->SetDomino(triggers, dominoDropSpeed);
  if (virtualCamera) selector.SetMainCamera(*virtualCamera);
}

void LevelController::CheckDominosCompleted() {
  ++drops_;
  if (!dominoCoroutine) StartCoroutine(CheckDominoIEnumarator());
}

bool LevelController::AnyDroppingDomino() const {
  for (const auto& chain : dominoChainControllers)
    if (chain && chain->anyDroppingDomino()) return true;
  return false;
}

Routine LevelController::CheckDominoIEnumarator() {
  dominoCoroutine = true;
  // The quiet second starts again when a domino goes over during it (the player pushed
  // one), so nothing is cleared away while it is still falling.
  int seen = 0;
  do {
    co_await WhileTrue{[this] { return AnyDroppingDomino(); }};
    seen = drops_;
    co_await Seconds{1.0f};
  } while (drops_ != seen);
  int slots = 0;
  int fallen = 0;
  for (const auto& chain : dominoChainControllers) {
    if (!chain) continue;
    slots += chain->slotCount();
    fallen += chain->settedAndDroppedDominoCount;
  }
  if (fallen < slots) {
    float starts = 0;
    for (const auto& chain : dominoChainControllers)
      if (chain) starts = chain->ResetDomino(starts);
    // Before the finale the player sees the slots open again and why.
    if (!completeUiActive) LevelSelector::instance->ShowNotice();
    // Dominoes fell once the finale was offered, or the finale left some standing: give
    // the player back the way on. The gameplay view returns, the player can move, and
    // the finale is offered again once every slot is full again.
    if (completeUiActive) {
      completeUiActive = false;
      if (auto* trigger = world().FindObjectOfType<LevelCompleteTrigger>(true))
        trigger->gameObject().SetActive(false);
      LevelSelector& selector = *LevelSelector::instance;
      if (selector.levelCompleteEffects) selector.levelCompleteEffects->SetActive(false);
      if (selector.mainCamera) selector.SetMainCamera(*selector.mainCamera);
      if (selector.playerController) selector.playerController->TogglePlayer(true);
    }
  } else {
    LevelSelector::instance->LevelCompleted();
  }
  dominoCoroutine = false;
}
