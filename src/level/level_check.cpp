#include "level/level_check.h"

#include <fmt/core.h>

#include <cmath>
#include <set>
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
#include "level/level_ground.h"
#include "platform/content/asset_database.h"
#include "platform/content/load_context.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_shape.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"

namespace Quillfen::LevelModule {

using namespace Platform;

namespace {

constexpr const char* kLevelScenes = "Scenes/Levels/";

// What the character can get to: the ground's footprint and a little beyond its edge, from a
// little below its top to well above it.
constexpr float kBeyondGround = 1.0f;
constexpr float kBelowGround = 1.0f;
constexpr float kAboveGround = 10.0f;
// The smallest a production area or a chain's slots may be scaled in the world: a smaller
// trigger volume is one the character never enters.
constexpr float kMinScale = 0.01f;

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

std::string Where(Vec3 p) { return fmt::format("({:.6g}, {:.6g}, {:.6g})", p.x, p.y, p.z); }

// Whether the object will be active once the scene wakes, which only then says so itself.
bool WillBeActive(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

// The solid boxes the character walks on, with the height of their tops.
struct Ground {
  std::vector<std::pair<Box2, float>> boxes;

  explicit Ground(const std::vector<BoxCollider*>& colliders) {
    for (const BoxCollider* box : colliders) {
      if (box->isTrigger() || !box->enabled() || !WillBeActive(box->gameObject())) continue;
      float top = 0;
      const Box2 foot = Footprint(*box, &top);
      if (top <= kGroundTop) boxes.push_back({foot, top});
    }
  }
  // A level without a ground of its own is not judged on where its pieces stand.
  bool Holds(Vec3 p) const {
    if (boxes.empty()) return true;
    for (const auto& [foot, top] : boxes)
      if (foot.Contains(p.x, p.z, kBeyondGround) && p.y >= top - kBelowGround &&
          p.y <= top + kAboveGround)
        return true;
    return false;
  }
};

// Whether an object's scale in the world leaves its trigger volumes ones the character can
// enter; NaN fails too.
bool ScaledToBeEntered(const GameObject& object) {
  const Vec3 s = object.transform().lossyScale();
  for (const float v : {s.x, s.y, s.z})
    if (!(std::fabs(v) >= kMinScale && std::fabs(v) <= AssetDatabase::kMaxScale)) return false;
  return true;
}

// `what` ends in its verb: "the production area A is", "the chain C makes its slots".
void RequireEnterable(const GameObject& object, const std::string& what, const std::string& at,
                      const LoadContext& ctx) {
  if (ScaledToBeEntered(object)) return;
  const Vec3 s = object.transform().lossyScale();
  ctx.Fail(at, fmt::format("{} scaled ({}, {}, {}) in the world; expected from {} to {} on each "
                           "axis",
                           what, s.x, s.y, s.z, kMinScale, AssetDatabase::kMaxScale));
}

// `what` ends in its verb: "the production area A stands at".
void RequireOnGround(const Ground& ground, Vec3 p, const std::string& what, const std::string& at,
                     const LoadContext& ctx) {
  if (!ground.Holds(p))
    ctx.Fail(at, fmt::format("{} {}, off the level's ground, where the character never comes", what,
                             Where(p)));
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
int CheckChain(const DominoChainController& chain, const Ground& ground, const LoadContext& ctx) {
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
  const GameObject& handPlaced = *root.GetChild(1);
  for (const GameObject* hand : handPlaced.children())
    CheckDomino(*hand, ctx, ctx.PointerOf(*hand));
  // The slots are made under the hand-placed dominoes' object and the generated one.
  for (const GameObject* parent : {root.GetChild(1), root.GetChild(2)})
    RequireEnterable(*parent, "the chain " + root.name() + " makes its slots", at, ctx);
  const std::vector<Vec3> slots = chain.PlannedSlotPositions();
  for (size_t i = 0; i < slots.size(); ++i)
    RequireOnGround(ground, slots[i],
                    fmt::format("slot {} of the chain {} would stand at", i + 1, root.name()), at,
                    ctx);
  return static_cast<int>(slots.size());
}

// The character fills a chain with dominoes of its kind, which only a production area makes.
void CheckKinds(const Scene& scene, const std::vector<const DominoChainController*>& chains,
                const LoadContext& ctx) {
  std::set<const DominoAsset*> made;
  for (const DominoStackAreaController* area : AllIn<DominoStackAreaController>(scene))
    if (area->dominoAsset) made.insert(area->dominoAsset.get());
  for (const DominoChainController* chain : chains)
    if (!made.count(chain->dominoAsset.get()))
      ctx.Fail(ctx.PointerOf(*chain) + "/dominoAsset",
               fmt::format("the chain needs {} dominoes, which no production area of this level "
                           "makes",
                           chain->dominoAsset->assetPath()));
}

// The character stands in a production area to pick its dominoes up.
void CheckArea(const StackModule::StackAreaController& area, const Ground& ground,
               const LoadContext& ctx) {
  const GameObject& object = area.gameObject();
  const std::string what = "the production area " + object.name();
  RequireEnterable(object, what + " is", ctx.PointerOf(object), ctx);
  RequireOnGround(ground, object.transform().position(), what + " stands at", ctx.PointerOf(object),
                  ctx);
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

  const Ground ground(AllIn<BoxCollider>(scene));
  int slots = 0;
  bool triggerDomino = false;
  std::vector<const DominoChainController*> withSlots;
  for (const DominoChainController* chain : AllIn<DominoChainController>(scene)) {
    const int planned = CheckChain(*chain, ground, ctx);
    if (planned > 0) withSlots.push_back(chain);
    slots += planned;
    triggerDomino = triggerDomino || HasTriggerDomino(*chain);
  }
  if (slots == 0) ctx.Fail("", "expected a level with at least one slot to fill");
  if (!triggerDomino)
    ctx.Fail("", "expected a hand-placed domino with isTrigger in a chain, to start the finale");

  for (const StackModule::StackAreaController* area :
       AllIn<StackModule::StackAreaController>(scene)) {
    if (area->stackObject)
      CheckDomino(*area->stackObject, ctx, ctx.PointerOf(*area) + "/stackObject");
    CheckArea(*area, ground, ctx);
  }
  CheckKinds(scene, withSlots, ctx);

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

void CheckStartScene(const Scene& scene, LoadContext& ctx) {
  if (scene.path() != Core::StartController::kStartScene) return;
  if (AllIn<Core::StartController>(scene).empty())
    ctx.Fail("", "expected a StartController, which hands over to the main scene");
}

}  // namespace Quillfen::LevelModule
