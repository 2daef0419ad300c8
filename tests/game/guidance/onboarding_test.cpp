/*
 * Follows the onboarding through its saved step number and the arrows and hints shown at each
 * step. Tests either play forward from a fresh save or seed the step and coin balance to resume
 * partway. Progress is made by moving the player, seating or dropping dominoes and adding coins,
 * after which the saved step and the visible objects are checked together. The upgrade lesson is a
 * shared helper that needs the game to be at step 4 already.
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

class OnboardingTest : public UpgradeTest {
 protected:
  // The path must name an existing object, as the lookup result is used unchecked.
  bool Shown(const std::string& path) { return world().Find(path)->activeSelf(); }
  // A save without the key reads as 0, the same as the first step.
  int Step() { return save().GetInt("onboardstep", 0); }
  // Hides the fixture's version so that counts here always refer to the red chain.
  void SetDominoes(int count) { GameFixture::SetDominoes(count, "ChainRed"); }
  // At the upgrade step, with ten coins: walking into the upgrade area holds the player
  // under the hint until a button is pressed.
  void TakeTheUpgradeLesson() {
    player().transform().SetPosition(world().Find("UpgradeArea")->transform().position());
    Frames(3);
    // The step is saved as 5 on entering the area, before anything is bought.
    EXPECT_EQ(Step(), 5);
    EXPECT_FALSE(Shown("UpgradeArea/GuideArrow1"));
    EXPECT_TRUE(Shown("Canvas/HandCursors"));
    EXPECT_FALSE(player()._playing());
    Seconds(1.2f);
    // The panel must be open before its button is pressed, so a failure here ends the helper.
    ASSERT_TRUE(panel().gameObject().activeSelf());
    Buy("Speed").onClick.Invoke();
    EXPECT_TRUE(player()._playing());
    EXPECT_FALSE(Shown("Canvas/HandCursors"));
    EXPECT_EQ(save().GetInt("speedLevel"), 1);
  }
};

TEST_F(OnboardingTest, AFreshPlayerIsLedThroughAllFiveSteps) {
  BootToLevel();
  EXPECT_TRUE(Shown("AreaRed/GuideArrow1"));
  EXPECT_EQ(Step(), 0);
  Seconds(3.5f);  // the arrow's delay and its camera swing
  GameObject& me = player().gameObject();
  me.transform().SetPosition(world().Find("AreaRed")->transform().position());
  Frames(3);
  EXPECT_EQ(Step(), 1);
  EXPECT_FALSE(Shown("AreaRed/GuideArrow1"));
  EXPECT_TRUE(Shown("ChainRed/GuideArrow1"));
  me.transform().SetPosition({-5, 0, 0});
  SetDominoes(1);
  EXPECT_FALSE(Shown("ChainRed/GuideArrow1"));
  // The first domino hides the arrow but does not finish the step. Nine more, ten in all, do.
  EXPECT_EQ(Step(), 1);
  SetDominoes(9);
  EXPECT_EQ(Step(), 2);
  EXPECT_TRUE(Shown("ChainRed/GuideArrow2"));
  Seconds(3.5f);
  world()
      .Find("ChainRed")
      ->GetComponent<DominoChainController>()
      ->dominos.front()
      ->DropDomino({}, 0.3f);
  // No frame runs after the drop, so the step has to change within that call.
  EXPECT_EQ(Step(), 3);
  EXPECT_FALSE(Shown("ChainRed/GuideArrow2"));
  // Brings the balance to exactly 9 whatever has been earned so far: with 3 held it adds 6. The
  // next coin then tests the limit of ten from just below.
  GameController::instance->AddHardCurrency(9 - GameController::instance->HardCurrency());
  Frames(2);
  EXPECT_EQ(Step(), 3);
  GameController::instance->AddHardCurrency(1);
  Frames(1);
  EXPECT_EQ(Step(), 4);
  EXPECT_TRUE(Shown("UpgradeArea/GuideArrow1"));
  Seconds(3.5f);  // the arrow's delay and its camera swing
  TakeTheUpgradeLesson();
}

TEST_F(OnboardingTest, ARestartAtStepThreeShowsTheUpgradeArrowOnceTheBalanceReachesTen) {
  BootToLevel({{"onboardstep", 3}, {"hardCurrency", 9}});
  EXPECT_FALSE(Shown("UpgradeArea/GuideArrow1"));
  GameController::instance->AddHardCurrency(1);
  Frames(1);
  EXPECT_TRUE(Shown("UpgradeArea/GuideArrow1"));
  EXPECT_EQ(Step(), 4);
}

TEST_F(OnboardingTest, ARestartAtStepFourShowsOnlyTheWayToTheUpgradeArea) {
  BootToLevel({{"onboardstep", 4}, {"hardCurrency", 50}});
  // Leaves time for an arrow that appears with a delay, so the wrong ones would be noticed.
  Seconds(2);
  for (const char* arrow : {"AreaRed/GuideArrow1", "ChainRed/GuideArrow1", "ChainRed/GuideArrow2"})
    EXPECT_FALSE(Shown(arrow)) << arrow;
  EXPECT_TRUE(Shown("UpgradeArea/GuideArrow1"));
  EXPECT_EQ(Step(), 4);
}

// The finale pays for every slot, so a player who toppled nothing before reaches the
// upgrade step on the completed panel; the lesson goes on in the next level.
TEST_F(OnboardingTest, AnUpgradeLessonTheFirstLevelEndedInTheMiddleOfGoesOnInTheNext) {
  BootToLevel({{"onboardstep", 1}});
  // Fills the whole first-level chain without toppling anything, so step 3 cannot have been
  // reached before the finale.
  SetDominoes(12);
  EXPECT_EQ(Step(), 2);
  Seconds(3.5f);  // the arrow's delay and its camera swing
  world().Find("FinishTrigger")->GetComponentInChildren<Button>()->onClick.Invoke();
  GameObject* completed = world().Find("Canvas/LevelCompleted");
  // The finale may take up to 1200 frames, twenty seconds, and the loop ends as soon as the panel
  // is up.
  for (int frame = 0; frame < 60 * 20 && !completed->activeSelf(); ++frame) Frames(1);
  ASSERT_TRUE(completed->activeSelf());
  EXPECT_EQ(Step(), 4);
  world().Find("Canvas/LevelCompleted/Panel/Continue")->GetComponent<Button>()->onClick.Invoke();
  Frames(2);
  ASSERT_NE(world().FindScene("Scenes/Levels/1"), nullptr);

  EXPECT_TRUE(Shown("UpgradeArea/GuideArrow1"));
  Seconds(3.5f);
  TakeTheUpgradeLesson();
}

TEST_F(OnboardingTest, LaterLevelsKeepTheOnboardingOnlyForTheLessonsOfEarningAndSpending) {
  for (int step : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(step);
    // Boot builds the new game before its assignment would destroy the old one. Resetting first
    // keeps two games from being alive at once, which matters with shared statics such as
    // GameController::instance.
    game_.reset();
    BootToLevel({{"onboardstep", step}, {"level", 1}});
    // Only steps 3 and 4 keep the controller on the second level. For the others it is absent, and
    // the saved step must stay as it was.
    EXPECT_EQ(Find<OnBoardingController>() != nullptr, step == 3 || step == 4);
    EXPECT_EQ(Step(), step);
  }
}
