#include "stack/domino_stack_area_controller.h"

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_controller.h"
#include "platform/content/fields.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "stack/stack_area_controller.h"

using namespace Platform;
using Quillfen::StackModule::PlayerStackObject;
using Quillfen::StackModule::StackAreaController;

void DominoStackAreaController::Describe(Fields<DominoStackAreaController>& f) {
  f.field("dominoAsset", &DominoStackAreaController::dominoAsset)
      .field("stackAreaController", &DominoStackAreaController::stackAreaController);
}

void DominoStackAreaController::Awake() {
  // The pad shows the kind the area makes: the first of the area's children with a sprite
  // takes its tint, and the symbols below the area its symbol.
  if (dominoAsset) {
    for (GameObject* child : gameObject().children()) {
      if (auto* pad = child->GetComponent<SpriteRenderer>()) {
        pad->color = dominoAsset->slotColor;
        break;
      }
    }
    ShowKindSymbol(gameObject(), *dominoAsset);
  }
  stackAreaController = GetComponent<StackAreaController>();
  if (!stackAreaController) return;
  stackAreaController->OnProduce.AddListener(
      this,
      [](DominoStackAreaController& self, PlayerStackObject& produced) { self.Stamp(produced); });
  // The area may have made its first pile before this listener existed: the
  // order of the two creation steps must not decide a domino's kind.
  for (const auto& produced : stackAreaController->playerStackObjects)
    if (produced) Stamp(*produced);
}

void DominoStackAreaController::Stamp(PlayerStackObject& produced) {
  DominoController* domino = produced.GetComponent<DominoController>();
  if (!domino) return;
  domino->dominoAsset = dominoAsset;
  domino->SetNormalMaterial();
}
