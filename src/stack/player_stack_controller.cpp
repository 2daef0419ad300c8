/*
 * Moves dominoes from a production area onto the character and from there into slots. Entering a
 * trigger tagged StackArea stores that area; Update then pulls one object at a time from it,
 * appends it to stackedObjects and tweens it onto the stack, so the back of the vector is the top.
 * Leaving a slot's trigger takes the nearest matching domino from the top, flies it over and seats
 * it when the last tween completes. A loaded level or a trash call empties the stack. Entries are
 * references that can lose their object, so the loops test them before use.
 */
#include "stack/player_stack_controller.h"

#include <algorithm>

#include "core/level_session.h"
#include "core/player_stack_object.h"
#include "core/player_trigger_events.h"
#include "core/save_keys.h"
#include "domino/domino_asset.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/physics/collider.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/tween/tweens.h"
#include "stack/stack_area_controller.h"

namespace Quillfen::StackModule {

using namespace Platform;

void PlayerStackController::Describe(Fields<PlayerStackController>& f) {
  f.field("stackArea", &PlayerStackController::stackArea)
      .field("stackDuration", &PlayerStackController::stackDuration)
      .field("maxStackSize", &PlayerStackController::maxStackSize, Range::AtLeast(1))
      .field("capacityLevel", &PlayerStackController::capacityLevel)
      .field("stackedObjects", &PlayerStackController::stackedObjects)
      .field("stackAreaController", &PlayerStackController::stackAreaController)
      .field("currentStackDuration", &PlayerStackController::currentStackDuration)
      .field("fullSign", &PlayerStackController::fullSign)
      .field("fullSignGap", &PlayerStackController::fullSignGap);
}

void PlayerStackController::Awake() {
  auto* player = GetComponent<Core::PlayerTriggerEvents>();
  if (!player) return;
  player->TriggerEntered().AddListener(
      this, [](PlayerStackController& self, Collider& other) { self.PlayerOntriggerEnter(other); });
  player->TriggerExited().AddListener(
      this, [](PlayerStackController& self, Collider& other) { self.PlayerOntriggerExit(other); });
}

void PlayerStackController::Start() {
  // LevelSession::instance must be set by the time Start runs. The listener destroys whatever is
  // still carried when a level loads.
  Core::LevelSession::instance->LevelLoaded().AddListener(
      this, [](PlayerStackController& self) { self.ResetStackedObjects(); });
  // The saved level replaces the one from the content. Each level adds 3 places: with maxStackSize
  // 5, level 2 carries 5 + 3 * 2 = 11.
  capacityLevel = static_cast<float>(Core::SaveKeys::Load(world(), Core::SaveKeys::kCapacityLevel));
}

void PlayerStackController::PlayerOntriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag("StackArea")) return;
  // Zero lets the next Update take an object at once instead of finishing a wait left over from
  // the previous area.
  currentStackDuration = 0;
  stackAreaController = go.GetComponent<StackAreaController>();
}

void PlayerStackController::ShowFullSign() {
  if (!fullSign) return;
  // An empty stack never counts as full, even at zero capacity. An entry whose object is gone
  // still takes a place in size(), though it adds no height.
  const bool full =
      !stackedObjects.empty() && !(Capacity() > static_cast<float>(stackedObjects.size()));
  if (fullSign->activeSelf() != full) fullSign->SetActive(full);
  if (!full) return;
  Transform& sign = fullSign->transform();
  const Vec3 at = sign.localPosition();
  // Only the height is driven; x and z stay as they were. Five dominoes with a stackHeight of 0.2
  // and a gap of 0.45 put the sign at 1.45.
  sign.SetLocalPosition({at.x, GetHeightOfObjects() + fullSignGap, at.z});
}

void PlayerStackController::Update() {
  ShowFullSign();
  if (!stackAreaController) return;
  currentStackDuration -= world().time().deltaTime;
  if (currentStackDuration > 0) return;
  // Neither a full stack nor an empty pile restarts the wait, so once it has run out the next
  // object is taken on the first frame that allows it.
  if (!(Capacity() > static_cast<float>(stackedObjects.size()))) return;
  PlayerStackObject* obj = nullptr;
  if (!stackAreaController->StackObject(obj)) return;
  obj->Stacked();
  stackedObjects.push_back(obj);
  if (obj->stackFeedbacks) obj->stackFeedbacks->PlayFeedbacksAt(obj->transform().position());
  Transform& t = obj->transform();
  // Parented before the tweens start, because their jump and rotation targets are local to
  // stackArea.
  obj->gameObject().SetParent(stackArea.get(), true);
  // The object is already in stackedObjects, so its own stackHeight is included: above two others,
  // all of 0.2, it lands at 0.6.
  const float height = GetHeightOfObjects();
  Tweens& tweens = *world().Get<Tweens>();
  const float duration = obj->animationDuration;
  tweens.LocalJump(t, obj->localPositionForStack + Vec3{0, height, 0}, obj->jumpPower, 1, duration)
      .SetEase(obj->animationEase);
  tweens.LocalRotate(t, obj->localEulerAnglesForStack, duration).SetEase(obj->animationEase);
  // Ends 0.001 s before the punch begins, so the two tweens do not drive the scale at the same
  // time.
  tweens.Scale(t, Vec3::One() * obj->size, duration - 0.021f);
  tweens.PunchScale(t, Vec3::One() * 0.3f, 0.2f, 1, 1).SetDelay(duration - 0.02f);
  currentStackDuration = stackDuration;
}

void PlayerStackController::PlayerOntriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  if (go.layer() == world().settings().NameToLayer("Domino")) {
    DominoSlotController* slot = go.GetComponent<DominoSlotController>();
    if (slot && !slot->isFull && !stackedObjects.empty()) {
      // Searching from the back finds the topmost domino of the slot's kind: with A, B, A, B from
      // the bottom and a slot of kind A, index 2 goes.
      auto it = std::find_if(stackedObjects.rbegin(), stackedObjects.rend(), [&](const auto& s) {
        const DominoController* domino = s ? s->template GetComponent<DominoController>() : nullptr;
        return domino && domino->dominoAsset == slot->dominoAsset.get();
      });
      if (it == stackedObjects.rend()) return;
      PlayerStackObject* obj = it->get();
      // Marked full at take-off, not on landing, so leaving the slot again during the flight does
      // not send a second domino.
      slot->SetFull(true);
      obj->gameObject().SetParent(go.parent(), true);
      // std::next(it).base() is the forward iterator to the element `it` refers to; it.base()
      // alone would point one place higher. The erase invalidates `it`, so obj had to be read
      // before.
      stackedObjects.erase(std::next(it).base());
      SetStackedObjectsYPos();

      Tweens& tweens = *world().Get<Tweens>();
      Transform& t = obj->transform();
      const float duration = obj->animationDuration;
      tweens.Jump(t, go.transform().position(), obj->jumpPower, 1, duration)
          .SetEase(obj->animationEase);
      // Stood up in the first half of the jump, so what comes down into the slot reads as a
      // domino of the chain rather than a tilted one.
      tweens.Rotate(t, ToEuler(slot->dominoRotation), duration * 0.5f).SetEase(obj->animationEase);
      tweens.Scale(t, Vec3::One(), duration);
      // The callback runs about 0.18 s after the jump ends, and any of these three may be
      // destroyed by then. It therefore holds Refs and tests them rather than using raw pointers.
      Ref<PlayerStackObject> landing(obj);
      Ref<DominoSlotController> target(slot);
      Ref<PlayerStackController> self(this);
      std::erase_if(awaited_, [](const auto& awaited) { return !awaited; });
      awaited_.push_back(target);
      tweens.PunchScale(t, Vec3::One() * 0.3f, 0.2f, 1, 1)
          .SetDelay(duration - 0.02f)
          .OnComplete([landing, target, self] {
            // The slot stops being awaited even if the domino was lost on the way; only the
            // seating below needs both.
            if (self)
              std::erase_if(self->awaited_,
                            [&](const auto& a) { return !a || a.get() == target.get(); });
            if (!landing || !target) return;
            if (landing->slotDropFeedbacks)
              landing->slotDropFeedbacks->PlayFeedbacksAt(landing->transform().position());
            target->Seat(landing->gameObject());
          });
    }
  }
  // Clears only the area in use: after entering B while still inside A, leaving A must not stop
  // the pickup from B.
  if (go.CompareTag("StackArea") && stackAreaController &&
      stackAreaController.get() == go.GetComponent<StackAreaController>())
    stackAreaController = nullptr;
}

// Closes the gap a removed domino leaves by placing the rest again from the bottom up. Adding the
// height before placing matches the pickup, where an object's own height counts too.
void PlayerStackController::SetStackedObjectsYPos() {
  float height = 0;
  for (const auto& object : stackedObjects) {
    if (!object) continue;
    height += object->stackHeight;
    object->transform().SetLocalPosition(object->localPositionForStack + Vec3{0, height, 0});
  }
}

float PlayerStackController::GetHeightOfObjects() const {
  float height = 0;
  for (const auto& object : stackedObjects)
    if (object) height += object->stackHeight;
  return height;
}

// An empty stack returns before the feedback, so nothing plays when there is nothing to throw
// away.
void PlayerStackController::TrashStackedObjects(GameObject& go) {
  if (stackedObjects.empty()) return;
  if (auto* feedback = go.GetComponentInChildren<FeedbackPlayer>()) feedback->PlayFeedbacks();
  while (!stackedObjects.empty()) {
    if (stackedObjects.front()) world().Destroy(stackedObjects.front()->gameObject());
    stackedObjects.erase(stackedObjects.begin());
  }
}

void PlayerStackController::ResetStackedObjects() {
  for (const auto& object : stackedObjects)
    if (object) world().Destroy(object->gameObject());
  stackedObjects.clear();
}

}  // namespace Quillfen::StackModule
