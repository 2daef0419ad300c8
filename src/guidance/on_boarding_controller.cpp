/*
 * Runs the lesson as a state machine on `step`. Start loads the saved step, and SetOnboarding
 * shows that step's arrow and listens for the event that ends it. The handlers complete the arrow
 * and store the next step through Advance; those of steps 0 and 1 then call SetOnboarding again to
 * arm what follows. Step 3 has no event, so Update polls the hard currency instead. Step 5 matches
 * no case, which ends the lesson.
 */
#include "guidance/on_boarding_controller.h"

#include "core/area_arrow_controller.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "domino/domino_chain_controller.h"
#include "level/level_selector.h"
#include "platform/content/fields.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "player/player_controller.h"
#include "stack/stack_area_controller.h"
#include "upgrade/upgrade_trigger_controller.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::AreaArrowController;
namespace SaveKeys = Quillfen::Core::SaveKeys;

void OnBoardingController::Describe(Fields<OnBoardingController>& f) {
  f.field("stackAreaController", &OnBoardingController::stackAreaController)
      .field("dominoChainController", &OnBoardingController::dominoChainController)
      .field("step", &OnBoardingController::step)
      .field("stackedObjectCount", &OnBoardingController::stackedObjectCount);
}

// Arrows are picked by their place in the owner's list, inactive ones included: the chain's first
// serves step 1 and its second step 2, so changing that order in the scene swaps them. The result
// is null for a step without an arrow, an unset owner or too few arrows, so callers must test it.
AreaArrowController* OnBoardingController::Arrow(int stepIndex) const {
  auto nth = [](Component* owner, size_t n) -> AreaArrowController* {
    if (!owner) return nullptr;
    auto arrows = owner->gameObject().GetComponentsInChildren<AreaArrowController>(true);
    return n < arrows.size() ? arrows[n] : nullptr;
  };
  switch (stepIndex) {
    case 0:
      return nth(stackAreaController.get(), 0);
    case 1:
      return nth(dominoChainController.get(), 0);
    case 2:
      return nth(dominoChainController.get(), 1);
    case 4:
      return nth(upgradeTriggerController.get(), 0);
    default:
      return nullptr;
  }
}

void OnBoardingController::Start() {
  // Must come first: whether the lesson goes on in a later level is judged by the saved step.
  LoadOnBoardings();
  // The first steps belong to the first level. Earning and spending can be learnt in any
  // level, so a lesson the first level ended in the middle of goes on in the next.
  const bool anyLevel = step == 3 || step == 4;
  if (Quillfen::LevelModule::LevelSelector::instance->currentLevel != 0 && !anyLevel)
    world().Destroy(gameObject());
  // Set before SetOnboarding, because step 4 takes both its arrow and its event from this area.
  upgradeTriggerController = UpgradeAreaOfThisLevel();
  upgradeUIController = world().FindObjectOfType<UpgradeUIController>(true);
  SetOnboarding();
}

// Searched in this level's own scene: the level before may not have finished unloading
// while this one starts, and its upgrade area would come first.
UpgradeTriggerController* OnBoardingController::UpgradeAreaOfThisLevel() const {
  if (const Scene* scene = gameObject().scene())
    for (const GameObject* root : scene->roots())
      if (auto* area = root->GetComponentInChildren<UpgradeTriggerController>()) return area;
  return nullptr;
}

void OnBoardingController::LoadOnBoardings() {
  step = SaveKeys::Load(world(), SaveKeys::kOnboardStep, step);
}

// Only changes and stores the step; the caller must call SetOnboarding afterwards if the new step
// has an arrow or event to arm.
void OnBoardingController::Advance(int next) {
  step = next;
  world().save().SetInt(SaveKeys::kOnboardStep, step);
}

void OnBoardingController::SetOnboarding() {
  AreaArrowController* arrow = Arrow(step);
  switch (step) {
    case 0:
      if (arrow) arrow->Activate();
      if (stackAreaController)
        stackAreaController->OnStack.AddListener(this, [](OnBoardingController& self) {
          // The listener stays subscribed after its step, so without this test a pickup during
          // step 3 would set the lesson back to 1.
          if (self.step != 0) return;
          self.stackedObjectCount += 1;
          if (auto* done = self.Arrow(0)) done->Completed();
          self.Advance(1);
          self.SetOnboarding();
        });
      break;
    case 1:
      if (arrow) arrow->Activate();
      if (dominoChainController)
        dominoChainController->OnDominoSetted.AddListener(
            this, [](OnBoardingController& self, int n) {
              if (self.step != 1) return;
              // Each domino set during step 1 comes through here, so the arrow is completed only
              // while it is still showing.
              if (auto* shown = self.Arrow(1); shown && shown->gameObject().activeSelf())
                shown->Completed();
              // With n at 9 the lesson stays on step 1; at 10 it moves to step 2.
              if (n < static_cast<int>(kLessonDominoes)) return;
              self.Advance(2);
              self.SetOnboarding();
            });
      break;
    case 2:
      if (arrow) arrow->Activate();
      if (dominoChainController)
        dominoChainController->OnDropDomino.AddListener(this, [](OnBoardingController& self) {
          if (self.step != 2) return;
          // Nothing is armed for step 3; from here Update waits for the currency.
          self.Advance(3);
          if (auto* done = self.Arrow(2)) done->Completed();
        });
      break;
    case 4:
      // Also when the step resumes in a later level or after a restart: the lesson
      // would otherwise never come.
      if (arrow) arrow->Activate();
      if (upgradeTriggerController)
        upgradeTriggerController->OnPlayerTriggerEnter.AddListener(
            this, [](OnBoardingController& self, Collider&) {
              if (self.step != 4) return;
              if (self.upgradeUIController) self.upgradeUIController->ActivateOnboarding();
              if (auto* done = self.Arrow(4)) done->Completed();
              self.Advance(5);
            });
      break;
    default:
      break;
  }
}

void OnBoardingController::Update() {
  const auto* game = Quillfen::Core::GameController::instance;
  // At 9 hard currency step 3 goes on waiting, at 10 it ends. Advance then makes this test fail on
  // later frames, so step 4's listener is added once.
  if (step != 3 || !game || game->HardCurrency() < 10) return;
  Advance(4);
  SetOnboarding();
}
