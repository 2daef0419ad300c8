/*
 * Sells speed and capacity levels for hard currency and keeps the panel's texts and buttons in
 * step. Awake fills the price tables and wires the buttons; a click goes to SpeedUp or CapacityUp,
 * which save the new level, take the coins and call SetUI. SetUI reloads both levels from the
 * save, so the save is the source and the fields are copies. Both purchase paths end in CloseHint,
 * which also ends the onboarding hold begun by ActivateOnboarding.
 */
#include "upgrade/upgrade_ui_controller.h"

#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "level/level_selector.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/text.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;
namespace SaveKeys = Quillfen::Core::SaveKeys;

// The init flag and the price tables are left out here, as Awake builds them at run time.
void UpgradeUIController::Describe(Fields<UpgradeUIController>& f) {
  f.field("handCursors", &UpgradeUIController::handCursors)
      .field("speedLevelText", &UpgradeUIController::speedLevelText)
      .field("capacityLevelText", &UpgradeUIController::capacityLevelText)
      .field("speedButtonText", &UpgradeUIController::speedButtonText)
      .field("capacityButtonText", &UpgradeUIController::capacityButtonText)
      .field("speedButton", &UpgradeUIController::speedButton)
      .field("capacityButton", &UpgradeUIController::capacityButton)
      .field("speedUpFeedbacks", &UpgradeUIController::speedUpFeedbacks)
      .field("capacityUpFeedbacks", &UpgradeUIController::capacityUpFeedbacks)
      .field("onboardingActive", &UpgradeUIController::onboardingActive)
      .field("speedLevel", &UpgradeUIController::speedLevel)
      .field("capacityLevel", &UpgradeUIController::capacityLevel);
}

void UpgradeUIController::Awake() {
  // A second pass would add every listener again, and one click would then buy two levels.
  if (init) return;
  init = true;
  speedUpPrices.clear();
  capacityUpPrices.clear();
  for (int level = 0; level < kPriceCount; ++level) {
    speedUpPrices.push_back(PriceAt(level));
    capacityUpPrices.push_back(PriceAt(level));
  }
  for (Button* button : {speedButton.get(), capacityButton.get()}) {
    if (!button) continue;
    // While a finger holds an upgrade button the joystick takes no new touch.
    auto& trigger = button->gameObject().AddComponent<EventTrigger>();
    // The block lambda holds the world and not the panel, so a release can free the joystick even
    // if the panel has gone by then. The release handler does that first and tests its two
    // references only afterwards, for the hint.
    World* w = &world();
    auto block = [w](bool blocked) {
      if (auto* joystick = w->FindObjectOfType<Quillfen::JoystickModule::JoystickController>())
        joystick->blocked = blocked;
    };
    trigger.AddListener(EventTriggerType::PointerDown, [block] { block(true); });
    Ref<UpgradeUIController> self(this);
    Ref<Button> pressed(button);
    trigger.AddListener(EventTriggerType::PointerUp, [block, self, pressed] {
      block(false);
      // The hint asks for a press, not a purchase: a button that cannot be clicked
      // because nothing is affordable still lets the held player go.
      if (self && pressed && !pressed->interactable()) self->CloseHint();
    });
  }
  if (speedButton)
    speedButton->onClick.AddListener(this, [](UpgradeUIController& self) { self.SpeedUp(); });
  if (capacityButton)
    capacityButton->onClick.AddListener(this, [](UpgradeUIController& self) { self.CapacityUp(); });
  SetUI();
}

// The shift starts from a 64-bit ten because 10 << 28 is 2684354560, past the largest 32-bit int.
// Level 0 costs 10 and level 3 costs 80.
int64_t UpgradeUIController::PriceAt(int level) {
  return level >= 0 && level < kPriceCount ? int64_t{10} << level : -1;
}

// The balance can change while the panel is closed, so each opening works out the buttons again.
void UpgradeUIController::OnEnable() { SetUI(); }

// A level outside the table counts as unaffordable, which also keeps the price lookups in SpeedUp
// and CapacityUp within range.
bool UpgradeUIController::Affordable(int level, const std::vector<int64_t>& prices) const {
  if (level < 0 || level >= static_cast<int>(prices.size())) return false;
  return prices[static_cast<size_t>(level)] <= GameController::instance->HardCurrency();
}

// Levels are stored from zero and shown from one, so a saved 0 reads as level 1.
void UpgradeUIController::SetUI() {
  speedLevel = SaveKeys::Load(world(), SaveKeys::kSpeedLevel);
  capacityLevel = SaveKeys::Load(world(), SaveKeys::kCapacityLevel);
  if (speedLevelText) speedLevelText->Show(kLevelKey, {std::to_string(speedLevel + 1)});
  if (capacityLevelText) capacityLevelText->Show(kLevelKey, {std::to_string(capacityLevel + 1)});
  GameController& game = *GameController::instance;
  auto refresh = [&](Button* button, int level, const std::vector<int64_t>& prices, Text* price) {
    if (button) {
      if (Affordable(level, prices)) {
        game.SetButtonInteractable(*button, true);
      } else {
        game.SetButtonUninteractable(*button, true);
      }
    }
    if (!price) return;
    // The price is read only once both bounds have been checked. Level 2 shows 40, a level equal
    // to the table's size shows the maxed words, and a negative level leaves the text as it was.
    if (level >= static_cast<int>(prices.size())) {
      price->Show(kMaxedKey);  // nothing more to buy, so no price
    } else if (level >= 0) {
      price->key.clear();
      price->text = std::to_string(prices[static_cast<size_t>(level)]);
    }
  };
  refresh(speedButton.get(), speedLevel, speedUpPrices, speedButtonText.get());
  refresh(capacityButton.get(), capacityLevel, capacityUpPrices, capacityButtonText.get());
  // This comes last, when both rows already hold their new texts.
  game.RefreshLayoutGroupsImmediateAndRecursive(gameObject());
}

// The order matters. The price is read before SetUI moves speedLevel on, the save is written first
// because SetUI reads the level back from it, and the coins go before SetUI so the buttons are
// judged on the new balance. The player keeps a level of its own, raised separately. The event
// carries the new level: buying from level 0 reports UpgradeSpeed1.
void UpgradeUIController::SpeedUp() {
  if (Affordable(speedLevel, speedUpPrices)) {
    const int64_t price = speedUpPrices[static_cast<size_t>(speedLevel)];
    world().save().SetInt(SaveKeys::kSpeedLevel, speedLevel + 1);
    if (speedUpFeedbacks) speedUpFeedbacks->PlayFeedbacks();
    GameController::instance->AddHardCurrency(-static_cast<int>(price));
    SetUI();
    if (auto& player = LevelSelector::instance->playerController) player->speedLevel += 1;
    world().services().analytics.ProgressionEvent(ProgressionStatus::Complete,
                                                  "UpgradeSpeed" + std::to_string(speedLevel));
  }
  CloseHint();
}

void UpgradeUIController::CapacityUp() {
  if (Affordable(capacityLevel, capacityUpPrices)) {
    const int64_t price = capacityUpPrices[static_cast<size_t>(capacityLevel)];
    world().save().SetInt(SaveKeys::kCapacityLevel, capacityLevel + 1);
    if (capacityUpFeedbacks) capacityUpFeedbacks->PlayFeedbacks();
    GameController::instance->AddHardCurrency(-static_cast<int>(price));
    SetUI();
    if (auto* stack = world().FindObjectOfType<Quillfen::StackModule::PlayerStackController>())
      stack->capacityLevel += 1;
    world().services().analytics.ProgressionEvent(
        ProgressionStatus::Complete, "UpgradeCapacity" + std::to_string(capacityLevel));
  }
  // This runs whether or not anything was bought, so a click alone ends the hint.
  CloseHint();
}

// The player is released only if the onboarding was holding it; an ordinary purchase leaves its
// state alone. Clearing the flag makes a repeated call harmless to the player.
void UpgradeUIController::CloseHint() {
  if (onboardingActive && LevelSelector::instance->playerController)
    LevelSelector::instance->playerController->TogglePlayer(true);
  onboardingActive = false;
  if (handCursors) handCursors->SetActive(false);
}

void UpgradeUIController::ActivateOnboarding() {
  if (LevelSelector::instance->playerController)
    LevelSelector::instance->playerController->TogglePlayer(false);
  if (handCursors) handCursors->SetActive(true);
  // CloseHint releases the player only while this flag is set.
  onboardingActive = true;
}
