#pragma once

#include "platform/content/reflect.h"
#include "platform/math/ease.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace Platform {
class Text;
class TextMesh;
}  // namespace Platform

namespace Quillfen::Core {

// The balance counter of the HUD; its icon punches whenever currency is earned.
class HardCurrencyUI : public Platform::Reflect<HardCurrencyUI> {
 public:
  static constexpr const char* kTypeName = "HardCurrencyUI";
  static void Describe(Platform::Fields<HardCurrencyUI>& f);

  Platform::Ref<Platform::Text> text;
  Platform::Ref<Platform::GameObject> icon;
  bool animateCompleted = true;

  void Start() override;

 private:
  void Refresh(bool animate);
};

}  // namespace Quillfen::Core
