#include <gmock/gmock.h>

#include "core/game_controller.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/game_fixture.h"
#include "guidance/area_arrow_controller.h"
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
#include "stack/player_stack_object.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;

class UpgradeTest : public GameFixture {
 protected:
  UpgradeUIController& panel() { return *Find<UpgradeUIController>(true); }
  std::string Label(const std::string& path) {
    return world().Find("Canvas/UpgradePanel/" + path)->GetComponent<Text>()->text;
  }
  Button& Buy(const std::string& row) {
    return *world().Find("Canvas/UpgradePanel/" + row + "/Buy")->GetComponent<Button>();
  }
  float PriceAlpha(const std::string& row) {
    return world().Find("Canvas/UpgradePanel/" + row + "/Buy/Price")->GetComponent<Text>()->color.a;
  }
  void Open() {
    panel().gameObject().SetActive(true);
    Frames(1);
  }
  Quillfen::ThirdPersonModule::PlayerController& player() {
    return *Find<Quillfen::ThirdPersonModule::PlayerController>();
  }
};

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
  EXPECT_FALSE(Buy("Capacity").interactable());
  EXPECT_EQ(player().speedLevel, 1);
  bool named = false;
  for (const auto& e : game_->services().log.Events())
    named |= e.value("name", "") == "UpgradeSpeed1" && e.value("status", "") == "Complete";
  EXPECT_TRUE(named);
}

TEST_F(UpgradeTest, CapacityPurchasesRaiseTheCarriedLimit) {
  BootToLevel({{"onboardstep", 5}, {"hardCurrency", 30}});
  Open();
  Buy("Capacity").onClick.Invoke();
  Buy("Capacity").onClick.Invoke();
  EXPECT_EQ(save().GetInt("capacityLevel"), 2);
  EXPECT_EQ(GameController::instance->HardCurrency(), 0);
  EXPECT_EQ(Find<Quillfen::StackModule::PlayerStackController>()->Capacity(), 11);
}

TEST_F(UpgradeTest, TheEndOfTheTableBuysNothingAndTheOtherRowStillRefreshes) {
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
  Seconds(0.8f);
  EXPECT_FALSE(panel().gameObject().activeSelf());
  Seconds(0.4f);
  EXPECT_TRUE(panel().gameObject().activeSelf());
  me.transform().SetPosition(area + Vec3{0, 0, -4});
  Frames(2);
  EXPECT_FALSE(panel().gameObject().activeSelf());
}

class OnboardingTest : public UpgradeTest {
 protected:
  bool Shown(const std::string& path) { return world().Find(path)->activeSelf(); }
  int Step() { return save().GetInt("onboardstep", 0); }
  void SetDominoes(int count) { GameFixture::SetDominoes(count, "ChainRed"); }
  // At the upgrade step, with ten coins: walking into the upgrade area holds the player
  // under the hint until a button is pressed.
  void TakeTheUpgradeLesson() {
    player().transform().SetPosition(world().Find("UpgradeArea")->transform().position());
    Frames(3);
    EXPECT_EQ(Step(), 5);
    EXPECT_FALSE(Shown("UpgradeArea/GuideArrow1"));
    EXPECT_TRUE(Shown("Canvas/HandCursors"));
    EXPECT_FALSE(player()._playing());
    Seconds(1.2f);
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
  EXPECT_EQ(Step(), 3);
  EXPECT_FALSE(Shown("ChainRed/GuideArrow2"));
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
  SetDominoes(12);
  EXPECT_EQ(Step(), 2);
  Seconds(3.5f);  // the arrow's delay and its camera swing
  world().Find("FinishTrigger")->GetComponentInChildren<Button>()->onClick.Invoke();
  GameObject* completed = world().Find("Canvas/LevelCompleted");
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
    game_.reset();
    BootToLevel({{"onboardstep", step}, {"level", 1}});
    EXPECT_EQ(Find<OnBoardingController>() != nullptr, step == 3 || step == 4);
    EXPECT_EQ(Step(), step);
  }
}
