#include "level/level_check.h"

#include <fmt/core.h>

#include <vector>

#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "platform/content/load_context.h"
#include "platform/render/sprite_shape.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"

namespace Quillfen::LevelModule {

using namespace Platform;

namespace {

constexpr const char* kLevelScenes = "Scenes/Levels/";

// Every component of type T in the scene, inactive objects included.
template <class T>
std::vector<T*> AllIn(const Scene& scene) {
  std::vector<T*> found;
  for (GameObject* root : scene.roots())
    for (T* c : root->GetComponentsInChildren<T>(true)) found.push_back(c);
  return found;
}

// The slots the chain will lay out when the level starts.
int CheckChain(const DominoChainController& chain, const LoadContext& ctx) {
  const std::string at = ctx.PointerOf(chain);
  const GameObject& root = chain.gameObject();
  if (root.childCount() < 3)
    ctx.Fail(at,
             "expected a chain with three children (any, hand-placed dominoes, generated "
             "slots)");
  if (!chain.squareSample) ctx.Fail(at + "/squareSample", "expected a slot template");
  if (!chain.dominoAsset) ctx.Fail(at + "/dominoAsset", "expected a domino kind");
  const SpriteShape* spline = root.GetComponentInChildren<SpriteShape>(true);
  if (!spline) ctx.Fail(at, "expected a SpriteShape on the chain or a child of it");
  if (chain.useSpline && spline->pointCount() < 2)
    ctx.Fail(ctx.PointerOf(*spline) + "/points",
             fmt::format("expected a spline of at least 2 points, found {}", spline->pointCount()));
  int slots = chain.useSpline ? chain.PlannedSplineSlots(*spline) : 0;
  const GameObject& handPlaced = *root.GetChild(1);
  if (handPlaced.activeSelf()) slots += handPlaced.childCount();
  return slots;
}

bool HasTriggerDomino(const DominoChainController& chain) {
  const GameObject& handPlaced = *chain.gameObject().GetChild(1);
  if (!handPlaced.activeSelf()) return false;
  for (const GameObject* hand : handPlaced.children()) {
    const DominoController* domino = hand->GetComponent<DominoController>();
    if (hand->activeSelf() && domino && domino->isTrigger) return true;
  }
  return false;
}

}  // namespace

std::string LevelScenePath(int index) { return fmt::format("{}{}", kLevelScenes, index); }

bool IsLevelScene(const std::string& path) { return path.rfind(kLevelScenes, 0) == 0; }

void CheckLevelScene(const Scene& scene, LoadContext& ctx) {
  if (!IsLevelScene(scene.path())) return;
  if (AllIn<LevelController>(scene).empty()) ctx.Fail("", "expected a LevelController");
  const std::vector<LevelCompleteTrigger*> triggers = AllIn<LevelCompleteTrigger>(scene);
  if (triggers.empty()) ctx.Fail("", "expected a LevelCompleteTrigger, the finish control");
  for (const LevelCompleteTrigger* trigger : triggers)
    if (!trigger->button)
      ctx.Fail(ctx.PointerOf(*trigger) + "/button", "expected the finish control's button");

  int slots = 0;
  bool triggerDomino = false;
  for (const DominoChainController* chain : AllIn<DominoChainController>(scene)) {
    slots += CheckChain(*chain, ctx);
    triggerDomino = triggerDomino || HasTriggerDomino(*chain);
  }
  if (slots == 0) ctx.Fail("", "expected a level with at least one slot to fill");
  if (!triggerDomino)
    ctx.Fail("", "expected a hand-placed domino with isTrigger in a chain, to start the finale");

  // The player may come with the level or with a scene already loaded.
  if (!ctx.world().FindObjectOfType<ThirdPersonModule::PlayerController>(true) &&
      AllIn<ThirdPersonModule::PlayerController>(scene).empty())
    ctx.Fail("", "expected a PlayerController in this level or in a loaded scene");
}

}  // namespace Quillfen::LevelModule
