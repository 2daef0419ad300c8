#include <gmock/gmock.h>

#include "core/game_controller.h"
#include "game/game_fixture.h"
#include "guidance/on_boarding_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "player/player_controller.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;

// The onboarding's last step holds the player in the upgrade area until an upgrade
// button is pressed; a press lets the player go whether or not it can buy anything.
class UpgradeHintTest : public GameFixture {
 protected:
  Quillfen::ThirdPersonModule::PlayerController& player() {
    return *Find<Quillfen::ThirdPersonModule::PlayerController>();
  }
  void Tap(const std::string& path) {
    const Vec2 at = ScreenRectOf(*world().Find(path)).Center();
    world().input().Press(1, at);
    Frames(2);
    world().input().Release(1, at);
    Frames(2);
  }
};

TEST_F(UpgradeHintTest, PressingAnUpgradeButtonReleasesTheHeldPlayerAffordableOrNot) {
  struct Case {
    const char* what;
    int levels;  // speed and capacity bought before
    int balance;
    int capacityAfter;
    int balanceAfter;
  };
  for (const Case& c :
       {Case{"nothing affordable", 1, 15, 1, 15}, Case{"capacity affordable", 0, 15, 1, 5}}) {
    BootToLevel({{"onboardstep", 3},
                 {"hardCurrency", c.balance},
                 {"speedLevel", c.levels},
                 {"capacityLevel", c.levels}});
    // Enough coins: the upgrade arrow shows and its camera swing comes and goes.
    Seconds(3.5f);
    ASSERT_EQ(Find<OnBoardingController>()->step, 4) << c.what;
    ASSERT_TRUE(player()._playing()) << c.what;
    player().transform().SetPosition(world().Find("UpgradeArea")->transform().position());
    Seconds(1.5f);
    auto& panel = *Find<UpgradeUIController>(true);
    ASSERT_TRUE(panel.gameObject().activeSelf()) << c.what;
    ASSERT_TRUE(panel.onboardingActive) << c.what;
    ASSERT_FALSE(player()._playing()) << c.what;

    Tap("Canvas/UpgradePanel/Capacity/Buy");
    EXPECT_TRUE(player()._playing()) << c.what;
    EXPECT_FALSE(panel.onboardingActive) << c.what;
    EXPECT_FALSE(panel.handCursors->activeSelf()) << c.what;
    EXPECT_EQ(save().GetInt("capacityLevel"), c.capacityAfter) << c.what;
    EXPECT_EQ(GameController::instance->HardCurrency(), c.balanceAfter) << c.what;
    EXPECT_EQ(save().GetInt("onboardstep"), 5) << c.what;
  }
}
