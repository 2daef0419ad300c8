#include "level/level_check.h"

#include <fmt/core.h>

#include <vector>

#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/player_stack_object.h"
#include "core/start_controller.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "platform/content/load_context.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_shape.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"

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

// The first of the components a piece of the level works through that its object lacks, or
// none: without them it neither fails nor complains, it only leaves the level unwinnable.
template <class... Needed>
const char* MissingOf(const GameObject& object) {
  const char* missing = nullptr;
  ((missing = missing                         ? missing
              : object.GetComponent<Needed>() ? nullptr
                                              : Needed::kTypeName),
   ...);
  return missing;
}

// A domino is carried, set into its slot, pushed over and swept along by others.
void CheckDomino(const GameObject& domino, const LoadContext& ctx, const std::string& at) {
  if (!domino.GetComponent<DominoController>()) return;
  if (const char* missing =
          MissingOf<Rigidbody, BoxCollider, StackModule::PlayerStackObject, AreaTrigger>(domino))
    ctx.Fail(at, fmt::format("the domino {} has no {}", domino.name(), missing));
}

// The character is steered by its stick through its body and carries the stack.
void CheckPlayer(const ThirdPersonModule::PlayerController& player, const LoadContext& ctx) {
  if (const char* missing =
          MissingOf<Rigidbody, CapsuleCollider, JoystickModule::JoystickController,
                    StackModule::PlayerStackController>(player.gameObject()))
    ctx.Fail("", fmt::format("the player {} has no {}", player.gameObject().name(), missing));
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
  if (chain.dominoSample) CheckDomino(*chain.dominoSample, ctx, at + "/dominoSample");
  // A domino goes into its slot as the character walks out of the slot's trigger volume.
  if (!chain.squareSample->GetComponent<BoxCollider>())
    ctx.Fail(at + "/squareSample",
             fmt::format("the slot {} has no BoxCollider", chain.squareSample->name()));
  int slots = chain.useSpline ? chain.PlannedSplineSlots(*spline) : 0;
  const GameObject& handPlaced = *root.GetChild(1);
  for (const GameObject* hand : handPlaced.children())
    CheckDomino(*hand, ctx, ctx.PointerOf(*hand));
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

  for (const StackModule::StackAreaController* area :
       AllIn<StackModule::StackAreaController>(scene))
    if (area->stackObject)
      CheckDomino(*area->stackObject, ctx, ctx.PointerOf(*area) + "/stackObject");

  // The player may come with the level or with a scene already loaded.
  const std::vector<ThirdPersonModule::PlayerController*> players =
      AllIn<ThirdPersonModule::PlayerController>(scene);
  const ThirdPersonModule::PlayerController* player =
      ctx.world().FindObjectOfType<ThirdPersonModule::PlayerController>(true);
  if (!player && !players.empty()) player = players.front();
  if (!player) ctx.Fail("", "expected a PlayerController in this level or in a loaded scene");
  CheckPlayer(*player, ctx);
}

void CheckMainScene(const Scene& scene, LoadContext& ctx) {
  if (scene.path() != Core::StartController::kMainScene) return;
  if (AllIn<Core::GameController>(scene).empty()) ctx.Fail("", "expected a GameController");
}

void CheckGameScene(const Scene& scene, LoadContext& ctx) {
  CheckMainScene(scene, ctx);
  CheckLevelScene(scene, ctx);
}

}  // namespace Quillfen::LevelModule
