/*
 * Shows the player where dominoes go next by pulsing slot markers and moving arrows. Each update
 * undoes the previous pulse, grows the markers that match what is carried or awaited, then places
 * the active arrows over the result of Target. Target is also what the camera framing asks, so
 * view and arrows follow the same choice. Both depend on FindLevel, which caches the level along
 * with its areas and arrows.
 */
#include "guidance/fill_guide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/area_arrow_controller.h"
#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "level/level_controller.h"
#include "platform/content/fields.h"
#include "platform/math/mathf.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"

namespace Quillfen::Guidance {

using namespace Platform;
using StackModule::PlayerStackController;
using StackModule::StackAreaController;

namespace {

// Lists each kind once, in stack order. Objects without a DominoController are skipped, so a stack
// holding only those counts as empty-handed; a domino with no asset adds a null kind.
std::vector<const DominoAsset*> CarriedKinds(const PlayerStackController& stack) {
  std::vector<const DominoAsset*> kinds;
  for (const auto& carried : stack.stackedObjects) {
    if (!carried) continue;
    const auto* domino = carried->GetComponent<DominoController>();
    if (!domino) continue;
    const DominoAsset* kind = domino->dominoAsset.get();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  return kinds;
}

bool Has(const std::vector<const DominoAsset*>& kinds, const DominoAsset* kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The nearest of `places` to `from`, if any.
std::optional<FillGuide::Place> Nearest(const std::vector<FillGuide::Place>& places, Vec3 from) {
  std::optional<FillGuide::Place> best;
  // The strict comparison keeps the earlier place on a tie, and an empty list gives no result.
  for (const FillGuide::Place& p : places)
    if (!best || FlatDistance(p.position, from) < FlatDistance(best->position, from)) best = p;
  return best;
}

}  // namespace

void FillGuide::Describe(Fields<FillGuide>& f) {
  f.field("pulseScale", &FillGuide::pulseScale)
      .field("pulsePeriod", &FillGuide::pulsePeriod)
      .field("stack", &FillGuide::stack);
}

// While level_ is set the cached lists are reused. Once it is not, both lists are emptied before
// the search, so entries from a former level cannot linger.
bool FillGuide::FindLevel() {
  if (level_) return true;
  level_ = world().FindObjectOfType<LevelController>();
  areas_.clear();
  arrows_.clear();
  if (!level_) return false;
  // One walk of the scenes for both: a level's start frame already walks them enough.
  world().VisitAll(true, [this](const GameObject& object) {
    for (StackAreaController* area : object.GetComponents<StackAreaController>())
      areas_.push_back(area);
    for (Core::AreaArrowController* arrow : object.GetComponents<Core::AreaArrowController>())
      if (arrow->gameObject().GetComponentInParent<DominoChainController>(true))
        arrows_.push_back(arrow);
    return true;
  });
  return true;
}

// With dominoes in hand, the answer is the nearest open slot of a carried kind, or nothing if none
// matches; it does not fall back to areas. Empty-handed, it is the nearest active area whose kind
// some open slot still needs.
std::optional<FillGuide::Place> FillGuide::Target(const PlayerStackController& stack, Vec3 from) {
  if (!FindLevel()) return std::nullopt;
  const std::vector<const DominoAsset*> carried = CarriedKinds(stack);
  std::vector<const DominoAsset*> waiting;  // kinds with an empty slot
  std::vector<Place> slots;
  for (const auto& chain : level_->dominoChainControllers) {
    if (!chain) continue;
    for (const auto& open : chain->openSlots()) {
      const DominoSlotController* slot = open.get();
      if (!slot || !slot->gameObject().activeInHierarchy()) continue;
      const DominoAsset* kind = slot->dominoAsset.get();
      if (!Has(waiting, kind)) waiting.push_back(kind);
      if (Has(carried, kind)) slots.push_back({slot->transform().position(), chain.get()});
    }
  }
  if (!carried.empty()) return Nearest(slots, from);
  std::vector<Place> areas;
  for (const auto& area : areas_) {
    if (!area || !area->gameObject().activeInHierarchy()) continue;
    const auto* stamp = area->GetComponent<DominoStackAreaController>();
    // An area without a DominoStackAreaController is looked up as the null kind, so it matches
    // only when an open slot has no asset either.
    if (Has(waiting, stamp ? stamp->dominoAsset.get() : nullptr))
      areas.push_back({area->transform().position()});
  }
  return Nearest(areas, from);
}

void FillGuide::Awake() {
  if (!stack) stack = GetComponent<PlayerStackController>();
}

void FillGuide::Update() {
  if (!stack) return;
  // Last frame's grown markers go back to their size; those still waiting grow again below.
  for (const auto& marker : pulsing_)
    if (marker) marker->transform().SetLocalScale(Vec3::One());
  // The reset comes before the level check, so markers do not stay enlarged when no level is
  // found.
  pulsing_.clear();
  if (!FindLevel()) return;
  const std::vector<const DominoAsset*> carried = CarriedKinds(*stack);
  const float t = static_cast<float>(world().time().time);
  // The wave runs between 0 and 1, and a period of zero or less counts as 1. With pulseScale 1.2
  // and period 2, the scale is 1.1 at time 0, 1.2 at 0.5 and 1.0 at 1.5.
  const float wave = 0.5f + 0.5f * std::sin(t * 2 * kPi / (pulsePeriod > 0 ? pulsePeriod : 1));
  const float pulse = 1 + (pulseScale - 1) * wave;
  if (!carried.empty()) {
    for (const auto& chain : level_->dominoChainControllers) {
      if (!chain) continue;
      for (const auto& open : chain->openSlots()) {
        const DominoSlotController* slot = open.get();
        SpriteRenderer* marker = slot ? slot->marker() : nullptr;
        if (!marker || !slot->gameObject().activeInHierarchy() ||
            !Has(carried, slot->dominoAsset.get()))
          continue;
        marker->transform().SetLocalScale(Vec3::One() * pulse);
        pulsing_.push_back(marker);
      }
    }
  }
  // A slot keeps pulsing while its domino is in the air, so it does not look like a gap in
  // the chain until the domino stands in it.
  for (const auto& slot : stack->awaitedSlots()) {
    SpriteRenderer* marker = slot ? slot->marker() : nullptr;
    if (!marker || !marker->gameObject().activeInHierarchy()) continue;
    // The scale is set outright, not multiplied, so a marker reached by both loops still grows
    // only once.
    marker->transform().SetLocalScale(Vec3::One() * pulse);
    pulsing_.push_back(marker);
  }

  const std::optional<Place> place = Target(*stack, transform().position());
  // Without a target the arrows stay where they last were.
  if (!place) return;
  const Vec3 target = place->position;
  // The chain's arrows lead to the next place to go; the others stay over their own place.
  for (const auto& arrow : arrows_) {
    if (!arrow || !arrow->gameObject().activeInHierarchy()) continue;
    // Only x and z follow the target; each arrow keeps its own height.
    arrow->transform().SetPosition({target.x, arrow->transform().position().y, target.z});
  }
}

}  // namespace Quillfen::Guidance
