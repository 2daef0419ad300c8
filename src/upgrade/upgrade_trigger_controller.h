#pragma once

#include <cstdint>
#include <vector>

#include "core/save_keys.h"
#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class Text;
class Button;
class FeedbackPlayer;
class Collider;
}  // namespace Platform
class AreaTrigger;

// The upgrade area: a one-second stay shows the upgrade panel, leaving hides it.
class UpgradeTriggerController : public Platform::Reflect<UpgradeTriggerController> {
 public:
  static constexpr const char* kTypeName = "UpgradeTriggerController";
  static void Describe(Platform::Fields<UpgradeTriggerController>& f);

  Platform::Ref<AreaTrigger> areaTrigger;
  Platform::Signal<Platform::Collider&> OnPlayerTriggerEnter;

  void Awake() override;
};
