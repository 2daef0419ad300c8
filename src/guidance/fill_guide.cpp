#include "guidance/fill_guide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "guidance/area_arrow_controller.h"
#include "platform/content/fields.h"
#include "platform/math/mathf.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/player_stack_object.h"
#include "stack/stack_area_controller.h"

namespace Quillfen::Guidance {

using namespace Platform;
using StackModule::PlayerStackController;
using StackModule::StackAreaController;

namespace {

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

std::optional<FillGuide::Place> FillGuide::Target(const World& world,
                                                  const PlayerStackController& stack, Vec3 from) {
  const std::vector<const DominoAsset*> carried = CarriedKinds(stack);
  std::vector<const DominoAsset*> waiting;  // kinds with an empty slot
  std::vector<Place> slots;
  for (const DominoSlotController* slot : world.FindObjectsOfType<DominoSlotController>()) {
    if (slot->isFull) continue;
    const DominoAsset* kind = slot->dominoAsset.get();
    if (!Has(waiting, kind)) waiting.push_back(kind);
    if (Has(carried, kind))
      slots.push_back({slot->transform().position(), slot->dominoChainController.get()});
  }
  if (!carried.empty()) return Nearest(slots, from);
  std::vector<Place> areas;
  for (const StackAreaController* area : world.FindObjectsOfType<StackAreaController>()) {
    const auto* stamp = area->GetComponent<DominoStackAreaController>();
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
  const std::vector<const DominoAsset*> carried = CarriedKinds(*stack);
  const float t = static_cast<float>(world().time().time);
  const float wave = 0.5f + 0.5f * std::sin(t * 2 * kPi / (pulsePeriod > 0 ? pulsePeriod : 1));
  const float pulse = 1 + (pulseScale - 1) * wave;
  for (DominoSlotController* slot : world().FindObjectsOfType<DominoSlotController>()) {
    auto* marker = slot->gameObject().GetComponentInChildren<SpriteRenderer>(true);
    if (!marker) continue;
    const bool waits = !slot->isFull && Has(carried, slot->dominoAsset.get());
    marker->transform().SetLocalScale(Vec3::One() * (waits ? pulse : 1.0f));
  }

  const std::optional<Place> place = Target(world(), *stack, transform().position());
  if (!place) return;
  const Vec3 target = place->position;
  // The chain's arrows lead to the next place to go; the others stay over their own place.
  for (Core::AreaArrowController* arrow : world().FindObjectsOfType<Core::AreaArrowController>()) {
    if (!arrow->gameObject().GetComponentInParent<DominoChainController>(true)) continue;
    arrow->transform().SetPosition({target.x, arrow->transform().position().y, target.z});
  }
}

}  // namespace Quillfen::Guidance
