#pragma once

#include <cstddef>

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

class DominoChainController;
class UpgradeTriggerController;
class UpgradeUIController;
namespace Platform {
class Collider;
}
namespace Quillfen::StackModule {
class StackAreaController;
}
namespace Quillfen::Core {
class AreaArrowController;
}

// Leads a new player once through the loop in five steps: pick up at the
// production area, fill the chain to ten, topple a domino, earn enough for an
// upgrade, walk into the upgrade area. The step reached is saved.
class OnBoardingController : public Platform::Reflect<OnBoardingController> {
 public:
  static constexpr const char* kTypeName = "OnBoardingController";
  // The dominoes the player sets into the lesson's chain before the lesson goes on.
  static constexpr size_t kLessonDominoes = 10;
  static void Describe(Platform::Fields<OnBoardingController>& f);

  Platform::Ref<Quillfen::StackModule::StackAreaController> stackAreaController;
  Platform::Ref<DominoChainController> dominoChainController;
  Platform::Ref<UpgradeTriggerController> upgradeTriggerController;
  Platform::Ref<UpgradeUIController> upgradeUIController;
  int step = 0;
  int stackedObjectCount = 0;

  void Start() override;
  void Update() override;

 private:
  void LoadOnBoardings();
  void SetOnboarding();
  void Advance(int next);
  Quillfen::Core::AreaArrowController* Arrow(int stepIndex) const;
  UpgradeTriggerController* UpgradeAreaOfThisLevel() const;
};
