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

// The upgrade panel: running speed and carrying capacity, each level twice the
// price of the one before. During the onboarding it can hold the player still
// with hand cursors on the buttons until one of them is pressed.
class UpgradeUIController : public Platform::Reflect<UpgradeUIController> {
 public:
  static constexpr const char* kTypeName = "UpgradeUIController";
  static void Describe(Platform::Fields<UpgradeUIController>& f);

  static constexpr int kPriceCount = Quillfen::Core::SaveKeys::kUpgradeLevels;
  // The price of going from `level` to the next one, 10 times 2 to the power of `level`; -1
  // outside the table, where nothing can be bought.
  static int64_t PriceAt(int level);
  // The words on a buy button in place of the price once its row is at the end of the table.
  static constexpr const char* kMaxedKey = "upgrade.max";
  // A row's level, "Lv. {0}".
  static constexpr const char* kLevelKey = "upgrade.level";

  Platform::Ref<Platform::GameObject> handCursors;
  Platform::Ref<Platform::Text> speedLevelText;
  Platform::Ref<Platform::Text> capacityLevelText;
  Platform::Ref<Platform::Text> speedButtonText;
  Platform::Ref<Platform::Text> capacityButtonText;
  Platform::Ref<Platform::Button> speedButton;
  Platform::Ref<Platform::Button> capacityButton;
  Platform::Ref<Platform::FeedbackPlayer> speedUpFeedbacks;
  Platform::Ref<Platform::FeedbackPlayer> capacityUpFeedbacks;
  bool init = false;
  bool onboardingActive = false;
  int speedLevel = 0;
  int capacityLevel = 0;
  // Entry L: the price of going from level L to L + 1. Held wide, since the
  // doubling outgrows 32 bits near the end of the table; such a level simply
  // cannot be afforded.
  std::vector<int64_t> speedUpPrices;
  std::vector<int64_t> capacityUpPrices;

  void ActivateOnboarding();

  void Awake() override;
  void OnEnable() override;

 private:
  void SetUI();
  void SpeedUp();
  void CapacityUp();
  void CloseHint();
  bool Affordable(int level, const std::vector<int64_t>& prices) const;
};
