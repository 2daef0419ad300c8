/*
 * Lists a domino kind's fields for loading and puts a kind's symbol on an object's matching sprite
 * renderers.
 */
#include "domino/domino_asset.h"

#include "platform/content/fields.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"

using namespace Platform;

void DominoAsset::Describe(Fields<DominoAsset>& f) {
  f.field("dominoMaterial", &DominoAsset::dominoMaterial)
      .field("brokenMaterial", &DominoAsset::brokenMaterial)
      .field("slotColor", &DominoAsset::slotColor)
      .field("splashEffect", &DominoAsset::splashEffect)
      .field("symbol", &DominoAsset::symbol);
}

void ShowKindSymbol(GameObject& object, const DominoAsset& kind) {
  for (SpriteRenderer* sprite : object.GetComponentsInChildren<SpriteRenderer>(true))
    if (sprite->gameObject().name() == "Symbol") {
      sprite->sprite = kind.symbol;
      // Set both ways, so a renderer hidden for a kind without a symbol shows again for one that
      // has it.
      sprite->SetEnabled(!kind.symbol.empty());
    }
}
