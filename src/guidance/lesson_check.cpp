/*
 * Stops the first level from loading when a lesson's chain plans fewer slots than kLessonDominoes,
 * asking the chain for its planned positions because the check runs before the scene wakes.
 */
#include "guidance/lesson_check.h"

#include <fmt/core.h>

#include "domino/domino_chain_controller.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_check.h"
#include "platform/content/load_context.h"
#include "platform/scene/scene.h"

namespace Quillfen::Guidance {

using namespace Platform;

void CheckLessonScene(const Scene& scene, LoadContext& ctx) {
  if (scene.path() != LevelModule::LevelScenePath(0)) return;
  for (GameObject* root : scene.roots())
    for (const OnBoardingController* lesson :
         root->GetComponentsInChildren<OnBoardingController>(true)) {
      const DominoChainController* chain = lesson->dominoChainController.get();
      // A lesson with no chain set has no slots to count, so it passes here.
      if (!chain) continue;
      const size_t slots = chain->PlannedSlotPositions().size();
      // Step 1 of the lesson ends only when OnDominoSetted reports this number, so 9 planned slots
      // fail and 10 pass.
      if (slots < OnBoardingController::kLessonDominoes)
        ctx.Fail(ctx.PointerOf(*lesson) + "/dominoChainController",
                 fmt::format("the lesson has the player set {} dominoes into the chain {}, "
                             "which lays out {} slot{}",
                             OnBoardingController::kLessonDominoes, chain->gameObject().name(),
                             slots, slots == 1 ? "" : "s"));
    }
}

}  // namespace Quillfen::Guidance
