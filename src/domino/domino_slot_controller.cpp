/*
 * Keeps a slot's state in step with its chain, its collider and its marker. Awake finds the chain
 * and marker and enlists the slot; Seat fills it, DominoSetted switches off what shows and senses
 * an empty place, and ResetSlot undoes both. Changes of isFull go through SetFull, so that the
 * chain hears of them.
 */
#include "domino/domino_slot_controller.h"

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "platform/content/fields.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"

using namespace Platform;

void DominoSlotController::Describe(Fields<DominoSlotController>& f) {
  f.field("dominoAsset", &DominoSlotController::dominoAsset)
      .field("dominoRotation", &DominoSlotController::dominoRotation)
      .field("isTrigger", &DominoSlotController::isTrigger)
      .field("isFull", &DominoSlotController::isFull)
      .field("dominoChainController", &DominoSlotController::dominoChainController);
}

void DominoSlotController::Awake() {
  dominoChainController = gameObject().GetComponentInParent<DominoChainController>(true);
  marker_ = gameObject().GetComponentInChildren<SpriteRenderer>(true);
  if (dominoChainController) dominoChainController->EnlistSlot(*this);
}

SpriteRenderer* DominoSlotController::marker() const { return marker_.get(); }

void DominoSlotController::OnDestroy() {
  if (enlistedIn_) enlistedIn_->DelistSlot(*this);
}

void DominoSlotController::SetFull(bool full) {
  // Setting the same state again returns early, so the chain is told once per real change and a
  // claimed slot can be seated without a second notice.
  if (full == isFull) return;
  isFull = full;
  if (enlistedIn_) enlistedIn_->SlotChanged(*this);
}

void DominoSlotController::Seat(GameObject& domino) {
  // The slot is marked full before the domino is handed over, so code reached from the two calls
  // below already sees it taken.
  SetFull(true);
  if (auto* stackObject = domino.GetComponent<Quillfen::StackModule::PlayerStackObject>())
    stackObject->OnTargetPoint();
  if (auto* controller = domino.GetComponent<DominoController>()) controller->SetSlot(*this);
}

void DominoSlotController::DominoSetted(DominoController& dominoController) {
  dominoController.isTrigger = isTrigger;
  if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(false);
  if (marker_ && marker_->gameObject().activeInHierarchy()) marker_->gameObject().SetActive(false);
}

void DominoSlotController::ResetSlot() {
  SetFull(false);
  if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(true);
  if (marker_) marker_->gameObject().SetActive(true);
}
