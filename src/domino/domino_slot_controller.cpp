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
}

void DominoSlotController::Seat(GameObject& domino) {
  isFull = true;
  if (auto* stackObject = domino.GetComponent<Quillfen::StackModule::PlayerStackObject>())
    stackObject->OnTargetPoint();
  if (auto* controller = domino.GetComponent<DominoController>()) controller->SetSlot(*this);
}

void DominoSlotController::DominoSetted(DominoController& dominoController) {
  dominoController.isTrigger = isTrigger;
  if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(false);
  if (auto* marker = gameObject().GetComponentInChildren<SpriteRenderer>())
    marker->gameObject().SetActive(false);
}

void DominoSlotController::ResetSlot() {
  isFull = false;
  if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(true);
  if (auto* marker = gameObject().GetComponentInChildren<SpriteRenderer>(true))
    marker->gameObject().SetActive(true);
}
