/*
 * Reads the running level into plain views that the bots can plan on. Refresh searches the world
 * for the level's lasting objects when the level's scene changes, and Look and Dominoes then read
 * the current state through what it kept. Solids stands apart: it searches for colliders anew at
 * each call and needs no Refresh. Outlines of slots, areas and dominoes go through the footprint
 * cache, which is emptied with each new level.
 */
#include "app/bot/level_view.h"

#include <algorithm>

#include "core/area_arrow_controller.h"
#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/player_stack_object.h"
#include "core/save_keys.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_creator_test.h"
#include "domino/domino_slot_controller.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "platform/physics/collider.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"
#include "stack/trash_area_controller.h"
#include "upgrade/upgrade_trigger_controller.h"
#include "upgrade/upgrade_ui_controller.h"

namespace Quillfen::App {

using namespace Platform;
using Core::GameController;
using LevelModule::LevelSelector;
using StackModule::PlayerStackController;
using StackModule::PlayerStackObject;
using StackModule::StackAreaController;

namespace {

constexpr float kPlayerHeight = 1.8f;

// Takes the first trigger box that is enabled and skips solid ones. Callers must expect null: Look
// leaves out an area without a box, and gives a domino without one an empty dwell outline.
BoxCollider* TriggerBox(const GameObject& object) {
  for (BoxCollider* box : object.GetComponents<BoxCollider>())
    if (box->isTrigger() && box->enabled()) return box;
  return nullptr;
}

// A missing button yields the view's defaults. Shown and interactable are reported separately,
// because a button can be on the screen and still not accept a press.
ButtonView SeeButton(const Button* button) {
  ButtonView view;
  if (!button) return view;
  view.shown = button->isActiveAndEnabled();
  view.interactable = button->interactable();
  view.centre = ScreenRectOf(button->gameObject()).Center();
  return view;
}

// The upgrade panel's price of the next level, read off the saved level as the panel reads it.
long long PriceAt(const World& world, const char* key) {
  return UpgradeUIController::PriceAt(Core::SaveKeys::InRange(key, world.save().GetInt(key, 0)));
}

}  // namespace

// Returns false while there is no level to read. Otherwise it does its searches once per scene id,
// so an area, chain or arrow created later in the same scene is not picked up until the id
// changes.
bool Eyes::Refresh() {
  const LevelSelector* selector = LevelSelector::instance;
  if (!selector || !GameController::instance || !selector->levelLoaded ||
      !selector->playerController)
    return false;
  const Scene* level = world_.GetScene(selector->activeLevel);
  if (!level || !level->live()) return false;
  if (selector->activeLevel.id == scene_) return true;
  scene_ = selector->activeLevel.id;
  // The entries belong to the boxes of the previous level and would otherwise pile up from level
  // to level.
  footprints_.Clear();
  areas_.clear();
  for (auto* area : world_.FindObjectsOfType<StackAreaController>()) {
    // The box is chosen here, once per level, from those enabled at this moment. Look checks in
    // each call whether it is still active.
    Area a{AreaView::Use::Production, TriggerBox(area->gameObject()), area, nullptr};
    if (const auto* stamp = area->GetComponent<DominoStackAreaController>())
      a.kind = stamp->dominoAsset.get();
    areas_.push_back(a);
  }
  for (auto* upgrade : world_.FindObjectsOfType<UpgradeTriggerController>())
    areas_.push_back({AreaView::Use::Upgrade, TriggerBox(upgrade->gameObject()), nullptr, nullptr});
  for (auto* trash : world_.FindObjectsOfType<StackModule::TrashAreaController>())
    areas_.push_back({AreaView::Use::Trash, TriggerBox(trash->gameObject()), nullptr, nullptr});
  const auto chains = world_.FindObjectsOfType<DominoChainController>();
  chains_.assign(chains.begin(), chains.end());
  const auto fields = world_.FindObjectsOfType<DominoCreatorTest>();
  fields_.assign(fields.begin(), fields.end());
  // Passing true takes in inactive objects as well. Look reports whether each arrow is active, so
  // the hidden ones have to be known from the start.
  const auto arrows = world_.FindObjectsOfType<Core::AreaArrowController>(true);
  arrows_.assign(arrows.begin(), arrows.end());
  finish_ = world_.FindObjectOfType<LevelCompleteTrigger>(true);
  panel_ = world_.FindObjectOfType<UpgradeUIController>(true);
  onboarding_ = world_.FindObjectOfType<OnBoardingController>();
  return true;
}

// Gathers the dominoes listed by the chains, then those listed by the fields. A field lists plain
// objects, so those without a domino component are passed over. The list is built anew at each
// call, because dominoes come and go during a level.
std::vector<DominoController*> Eyes::Dominoes() {
  std::vector<DominoController*> out;
  if (!Refresh()) return out;
  for (const auto& chain : chains_)
    if (chain)
      for (const auto& domino : chain->dominos)
        if (domino) out.push_back(domino.get());
  for (const auto& field : fields_)
    if (field)
      for (const auto& object : field->dominos)
        if (auto* domino = object ? object->GetComponent<DominoController>() : nullptr)
          out.push_back(domino);
  return out;
}

LevelView Eyes::Look() {
  LevelView view;
  // Set before Refresh can fail, since HumanBot hands this time to its fingers even when the view
  // is not playable.
  view.time = world_.time().time;
  if (!Refresh()) return view;
  const LevelSelector* selector = LevelSelector::instance;
  const GameController* game = GameController::instance;
  view.playable = true;
  view.levelScene = scene_;
  view.levelIndex = selector->currentLevel;
  view.running = game->IsRunning();
  view.balance = game->HardCurrency();

  const auto& player = *selector->playerController;
  view.playing = player._playing();
  view.player = OnGround(player.transform().position());
  if (const auto* capsule = player.GetComponent<CapsuleCollider>())
    view.playerRadius = capsule->radius();
  if (const auto* stack = player.GetComponent<PlayerStackController>()) {
    for (const auto& carried : stack->stackedObjects) {
      const auto* domino = carried ? carried->GetComponent<DominoController>() : nullptr;
      // An object that is no domino is still added, with a null kind, so that the size of carried
      // stays the number of objects held. HumanBot subtracts that size from the capacity to find
      // the room left.
      view.carried.push_back(domino ? domino->dominoAsset.get() : nullptr);
    }
    view.capacity = static_cast<int>(stack->Capacity());
  }

  for (const Area& area : areas_) {
    if (!area.volume || !area.volume->isActiveAndEnabled()) continue;
    AreaView a;
    a.use = area.use;
    a.volume = footprints_.Of(*area.volume);
    a.kind = area.kind;
    if (area.production) a.pile = static_cast<int>(area.production->playerStackObjects.size());
    view.areas.push_back(a);
  }

  // The index c serves as the chain's number in slots, dominoes and the onboarding alike, so the
  // three can be compared. A chain that is gone is skipped rather than removed, which keeps the
  // other numbers unchanged.
  for (size_t c = 0; c < chains_.size(); ++c) {
    if (!chains_[c]) continue;
    for (const auto& square : chains_[c]->squares) {
      const auto* slot = square ? square->GetComponent<DominoSlotController>() : nullptr;
      if (!slot) continue;
      SlotView s;
      s.id = slot->handle();
      s.position = OnGround(square->transform().position());
      // A square without a box keeps an empty outline, which contains no point.
      if (const auto* box = square->GetComponent<BoxCollider>()) s.volume = footprints_.Of(*box);
      s.kind = slot->dominoAsset.get();
      s.open = !slot->isFull;
      s.chain = static_cast<int>(c);
      view.slots.push_back(s);
    }
  }

  for (const DominoController* domino : Dominoes()) {
    const auto* stackable = domino->playerStackObject.get();
    // Stacked dominoes and those not locked are left out before anything is counted, so they add
    // neither to the standing dominoes nor to falling and fallen.
    if (!stackable || stackable->isStacked || !stackable->locked) continue;
    // A broken domino is only counted: as falling while it drops, as fallen once it has stopped
    // and still has a slot. One that has stopped and has no slot counts as neither.
    if (domino->isBroken) {
      if (domino->dropping) ++view.falling;
      if (!domino->dropping && domino->dominoSlotController) ++view.fallen;
      continue;
    }
    DominoView d;
    d.id = domino->handle();
    d.position = OnGround(domino->transform().position());
    // Normalised after the height is dropped, so that a leaning domino still gives a full-length
    // direction: (0, 0.6, 0.8) becomes (0, 0.8) on the ground and then (0, 1).
    d.forward = Normalized(OnGround(domino->transform().forward()));
    d.inSlot = static_cast<bool>(domino->dominoSlotController);
    d.watching = domino->areaTrigger && domino->areaTrigger->enabled();
    if (const BoxCollider* box = TriggerBox(domino->gameObject())) d.dwell = footprints_.Of(*box);
    const auto* chain = domino->gameObject().GetComponentInParent<DominoChainController>(true);
    for (size_t c = 0; c < chains_.size(); ++c)
      if (chains_[c].get() == chain) d.chain = static_cast<int>(c);
    view.dominoes.push_back(d);
  }

  if (finish_) view.topple = SeeButton(finish_->button.get());
  // The search includes inactive children, so a hidden button is found and reported as not shown.
  if (selector->levelCompletedUI)
    view.next = SeeButton(selector->levelCompletedUI->GetComponentInChildren<Button>(true));
  if (panel_) {
    view.upgradePanel = panel_->gameObject().activeInHierarchy();
    view.upgradeHint = panel_->onboardingActive;
    view.buySpeed = SeeButton(panel_->speedButton.get());
    view.buyCapacity = SeeButton(panel_->capacityButton.get());
  }
  view.speedPrice = PriceAt(world_, Core::SaveKeys::kSpeedLevel);
  view.capacityPrice = PriceAt(world_, Core::SaveKeys::kCapacityLevel);

  // A later level keeps the onboarding only for a lesson the first one ended in the middle of.
  if (onboarding_ && onboarding_->step < 5) {
    view.onboardingStep = onboarding_->step;
    for (size_t c = 0; c < chains_.size(); ++c)
      if (chains_[c] == onboarding_->dominoChainController)
        view.onboardingChain = static_cast<int>(c);
  }
  for (const auto& arrow : arrows_)
    if (arrow)
      view.arrows.push_back(
          {arrow->handle(), arrow->gameObject().activeInHierarchy(), arrow->delay});
  return view;
}

// Lists what can block the character. It goes through every collider found in the world and works
// out each outline without the cache, so it suits planning a route better than a call in each
// frame.
std::vector<Footprint> Eyes::Solids() const {
  std::vector<Footprint> solids;
  const GameObject* player = nullptr;
  if (LevelSelector::instance && LevelSelector::instance->playerController)
    player = &LevelSelector::instance->playerController->gameObject();
  for (const Collider* collider : world_.FindObjectsOfType<Collider>()) {
    if (collider->isTrigger() || !collider->enabled()) continue;
    const GameObject& object = collider->gameObject();
    // The character's own colliders, and those of anything attached below it, would otherwise
    // block the very spot it stands on.
    if (player && (&object == player || object.IsDescendantOf(*player))) continue;
    Footprint f;
    if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
      f = FootprintOf(*box);
    } else {
      const Vec3 at = collider->transform().TransformPoint(collider->center());
      const Vec3 scale = collider->transform().lossyScale();
      // The larger of the two ground scales is used, so a stretched shape is taken as too wide
      // rather than too narrow: radius 0.5 with scales 2 and 1 gives 1. Rotation is ignored for
      // the heights, as if the shape stood upright.
      const float grow = std::max(scale.x, scale.z);
      // These sizes remain for a collider that is neither box, sphere nor capsule.
      float radius = 0.5f, half = 0.5f;
      if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
        radius = sphere->radius();
        half = radius;
      } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
        radius = capsule->radius();
        half = capsule->height() / 2;
      }
      f = Disc(OnGround(at), radius * grow, at.y - half * scale.y, at.y + half * scale.y);
    }
    // Keeps only what reaches into the character's height, with the ground taken to be at 0. A
    // floor whose top is at 0 and a beam starting at 2 are dropped; a shelf from 1.5 to 2.5 stays.
    if (f.top < 0.05f || f.bottom > kPlayerHeight) continue;
    solids.push_back(std::move(f));
  }
  return solids;
}

}  // namespace Quillfen::App
