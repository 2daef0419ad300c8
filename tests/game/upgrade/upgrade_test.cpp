/*
 * Checks buying speed and capacity levels, from the saved balance to the labels, the price and the
 * effect in play. Most tests boot with chosen save values, open the panel directly and invoke a
 * button's click; the last two use a real touch and the character's position instead. Levels are
 * saved from 0 and shown from 1, and each price is twice the one before.
 */
#include <gmock/gmock.h>

#include "core/area_arrow_controller.h"
#include "core/game_controller.h"
#include "core/player_stack_object.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/upgrade/upgrade_fixture.h"
#include "guidance/on_boarding_controller.h"
#include "platform/content/asset_database.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;

TEST_F(UpgradeTest, OnAFirstLaunchBothRowsShowLevelOneAtTenAndCannotBeBought) {
  BootToLevel({{"onboardstep", 5}});
  Open();
  for (const char* row : {"Speed", "Capacity"}) {
    EXPECT_EQ(Label(std::string(row) + "/Level"), "Lv. 1");
    EXPECT_EQ(Label(std::string(row) + "/Buy/Price"), "10");
    EXPECT_FALSE(Buy(row).interactable());
    EXPECT_FLOAT_EQ(PriceAlpha(row), 0.4f);
  }
}

TEST_F(UpgradeTest, ExactlyTenBuysOneSpeedLevelThatTakesEffectAtOnce) {
  BootToLevel({{"onboardstep", 5}, {"hardCurrency", 10}});
  Open();
  ASSERT_TRUE(Buy("Speed").interactable());
  Buy("Speed").onClick.Invoke();
  EXPECT_EQ(save().GetInt("speedLevel"), 1);
  EXPECT_EQ(GameController::instance->HardCurrency(), 0);
  EXPECT_EQ(Label("Speed/Level"), "Lv. 2");
  EXPECT_EQ(Label("Speed/Buy/Price"), "20");
  EXPECT_FALSE(Buy("Speed").interactable());
  // Buying speed spends the shared balance, so the other row must be locked as well.
  EXPECT_FALSE(Buy("Capacity").interactable());
  EXPECT_EQ(player().speedLevel, 1);
  bool named = false;
  // The event's name carries the new level. An entry without one of the fields yields an empty
  // text and simply does not match.
  for (const auto& e : game_->services().log.Events())
    named |= e.value("name", "") == "UpgradeSpeed1" && e.value("status", "") == "Complete";
  EXPECT_TRUE(named);
}

TEST_F(UpgradeTest, CapacityPurchasesRaiseTheCarriedLimit) {
  // Exactly the price of two levels, 10 + 20, so the balance ends at 0.
  BootToLevel({{"onboardstep", 5}, {"hardCurrency", 30}});
  Open();
  Buy("Capacity").onClick.Invoke();
  Buy("Capacity").onClick.Invoke();
  EXPECT_EQ(save().GetInt("capacityLevel"), 2);
  EXPECT_EQ(GameController::instance->HardCurrency(), 0);
  // The limit grows by 3 with each level: 5, 8, then 11.
  EXPECT_EQ(Find<Quillfen::StackModule::PlayerStackController>()->Capacity(), 11);
}

TEST_F(UpgradeTest, TheEndOfTheTableBuysNothingAndTheOtherRowStillRefreshes) {
  // Speed stands past its last price and capacity on its last one; the balance is the largest
  // 32-bit signed integer.
  BootToLevel({{"onboardstep", 5},
               {"speedLevel", 30},
               {"capacityLevel", 29},
               {"hardCurrency", 2147483647}});
  Open();
  EXPECT_EQ(Label("Speed/Level"), "Lv. 31");
  EXPECT_FALSE(Buy("Speed").interactable());
  EXPECT_EQ(Label("Speed/Buy/Price"), "MAX");
  // The last price, 10 x 2^29, is more than any balance can hold: it cannot be afforded.
  EXPECT_EQ(Label("Capacity/Buy/Price"), "5368709120");
  EXPECT_FALSE(Buy("Capacity").interactable());
  // The clicks are invoked although the buttons are not interactable, so the purchase itself has
  // to refuse them.
  Buy("Speed").onClick.Invoke();
  Buy("Capacity").onClick.Invoke();
  EXPECT_EQ(save().GetInt("speedLevel"), 30);
  EXPECT_EQ(save().GetInt("capacityLevel"), 29);
  EXPECT_EQ(GameController::instance->HardCurrency(), 2147483647);
}

TEST_F(UpgradeTest, HoldingABuyButtonBlocksTheJoystickUntilTheFingerLifts) {
  BootToLevel({{"onboardstep", 5}});
  Open();
  const Rect r = ScreenRectOf(Buy("Speed").gameObject());
  auto* joystick = Find<Quillfen::JoystickModule::JoystickController>();
  world().input().Press(4, r.Center());
  Frames(1);
  EXPECT_TRUE(joystick->blocked);
  // The joystick must not have taken up the finger that holds the button.
  EXPECT_TRUE(joystick->touches.empty());
  world().input().Release(4, r.Center());
  Frames(1);
  EXPECT_FALSE(joystick->blocked);
}

TEST_F(UpgradeTest, TheUpgradeAreaShowsThePanelAfterASecondAndHidesItOnLeaving) {
  BootToLevel({{"onboardstep", 5}});
  GameObject& me = player().gameObject();
  const Vec3 area = world().Find("UpgradeArea")->transform().position();
  me.transform().SetPosition(area);
  // The panel is still hidden after 0.8 s and shown after 1.2 s, so merely crossing the area does
  // not open it.
  Seconds(0.8f);
  EXPECT_FALSE(panel().gameObject().activeSelf());
  Seconds(0.4f);
  EXPECT_TRUE(panel().gameObject().activeSelf());
  me.transform().SetPosition(area + Vec3{0, 0, -4});
  Frames(2);
  EXPECT_FALSE(panel().gameObject().activeSelf());
}
