#include "domino/domino_asset.h"

#include "platform/content/fields.h"
#include "platform/render/material.h"

using namespace Platform;

void DominoAsset::Describe(Fields<DominoAsset>& f) {
  f.field("dominoMaterial", &DominoAsset::dominoMaterial)
      .field("brokenMaterial", &DominoAsset::brokenMaterial)
      .field("slotColor", &DominoAsset::slotColor)
      .field("splashEffect", &DominoAsset::splashEffect);
}
