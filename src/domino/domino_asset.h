#pragma once

#include <string>

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/scene/game_object.h"

namespace Platform {
class Material;
}

// One kind of domino: how it looks standing and fallen, the tint of the slots
// that take it, the symbol that tells it apart without its colour, and the
// effect left where a fallen one is cleared. Kinds are compared by identity.
class DominoAsset : public Platform::Reflect<DominoAsset, Platform::DataAsset> {
 public:
  static constexpr const char* kTypeName = "DominoAsset";
  static void Describe(Platform::Fields<DominoAsset>& f);

  Platform::Ref<Platform::Material> dominoMaterial;
  Platform::Ref<Platform::Material> brokenMaterial;
  Platform::Rgba slotColor;
  Platform::Ref<Platform::GameObject> splashEffect;  // template
  std::string symbol;  // a sprite, shown on the kind's dominoes, slot markers and pads
};

// Shows `kind` on `object` and below it, inactive objects included: every sprite renderer on
// an object named "Symbol" takes the kind's symbol and shows it (a kind without one hides it).
void ShowKindSymbol(Platform::GameObject& object, const DominoAsset& kind);
