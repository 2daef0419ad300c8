/*
 * Keeps a pile of copies of stackObject and hands them out from the top. Awake fills the pile to
 * maxCapacity, Update replaces what was taken one object at a time, and StackObject removes the
 * last entry for the caller. OnProduce lets a listener finish a new copy before it joins the pile.
 */
#include "stack/stack_area_controller.h"

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_controller.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"

namespace Quillfen::StackModule {

using namespace Platform;

void StackAreaController::Describe(Fields<StackAreaController>& f) {
  f.field("stackArea", &StackAreaController::stackArea)
      .field("stackObject", &StackAreaController::stackObject, Needs<PlayerStackObject>())
      .field("maxCapacity", &StackAreaController::maxCapacity, Range::Between(0, 1000))
      .field("productionDuration", &StackAreaController::productionDuration)
      .field("productionSleep", &StackAreaController::productionSleep)
      .field("playerStackObjects", &StackAreaController::playerStackObjects)
      .field("isWorking", &StackAreaController::isWorking)
      .field("timer", &StackAreaController::timer)
      .field("OnStack", &StackAreaController::OnStack);
}

void StackAreaController::Awake() {
  playerStackObject = stackObject ? stackObject->GetComponent<PlayerStackObject>() : nullptr;
  isWorking = true;
  // Without this check the loop below would never end, since ProduceOneObject adds nothing when
  // the sample or stackArea is missing.
  if (!playerStackObject || !stackArea) return;
  while (static_cast<int>(playerStackObjects.size()) < maxCapacity) ProduceOneObject();
}

void StackAreaController::Update() {
  // The timer stands still while the pile is full or work is off, and resumes from the same value.
  if (!isWorking || static_cast<int>(playerStackObjects.size()) >= maxCapacity) return;
  timer -= world().time().deltaTime;
  if (timer <= 0) {
    ProduceOneObject();
    timer = productionDuration;
  }
}

float StackAreaController::GetHeightOfObjects(float objectHeight) const {
  // Starts from the new object's own height: on three objects of 0.2, another of 0.2 goes to 0.8.
  float height = objectHeight;
  for (const auto& object : playerStackObjects)
    if (object) height += object->stackHeightArea;
  return height;
}

void StackAreaController::ProduceOneObject() {
  if (!playerStackObject || !stackArea) return;
  const PlayerStackObject& sample = *playerStackObject;
  // Measured before the copy is added to the pile, or its height would count twice.
  const float height = GetHeightOfObjects(sample.stackHeightArea);
  GameObject& copy = world().Instantiate(*stackObject, stackArea.get());
  copy.transform().SetLocalPosition(sample.localPositionForStackArea + Vec3{0, height, 0});
  copy.transform().SetLocalEulerAngles(sample.localEulerAnglesForStackArea);
  copy.transform().SetLocalScale(Vec3::One() * sample.sizeArea);
  PlayerStackObject* produced = copy.GetComponent<PlayerStackObject>();
  OnProduce.Invoke(*produced);
  playerStackObjects.push_back(produced);
  produced->OnStackPoint();
}

bool StackAreaController::StackObject(PlayerStackObject*& handedOut) {
  handedOut = nullptr;
  // Objects of the pile can be destroyed from outside (a level reload); they leave it.
  while (!playerStackObjects.empty() && !playerStackObjects.back()) playerStackObjects.pop_back();
  if (playerStackObjects.empty()) return false;
  // Raised before the removal, so listeners still find the object in the pile. isWorking is not
  // consulted: a stopped area still hands out what it has.
  OnStack.Invoke();
  handedOut = playerStackObjects.back().get();
  playerStackObjects.pop_back();
  return true;
}

void StackAreaController::ToggleStatus(bool working) {
  isWorking = working;
  // Set on either switch, and since the timer does not run while stopped, production resumes
  // productionSleep seconds after being switched on, provided there is room.
  timer = productionSleep;
}

}  // namespace Quillfen::StackModule
