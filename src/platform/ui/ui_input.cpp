#include "platform/ui/ui_input.h"

#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

namespace Platform {

namespace {

// The latest raycast target under the point in the subtree, in hierarchy order. A nested
// canvas is left out: it is searched as a canvas of its own, in front of its parent's.
void Search(const GameObject& go, const Canvas& canvas, Vec2 point, GameObject*& top) {
  if (!go.activeInHierarchy()) return;
  if (const Canvas* own = go.GetComponent<Canvas>(); own && own != &canvas) return;
  for (const Graphic* graphic : go.GetComponents<Graphic>()) {
    if (graphic->raycastTarget && graphic->enabled() && ScreenRectOf(go).Contains(point)) {
      top = &graphic->gameObject();
      break;
    }
  }
  for (const GameObject* child : go.children()) Search(*child, canvas, point, top);
}

// The nearest enabled component of a type on the object or its ancestors.
template <class T>
T* Nearest(GameObject* go) {
  for (; go; go = go->parent())
    for (T* t : go->GetComponents<T>())
      if (t->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace

GameObject* UiInput::RaycastTarget(Vec2 screenPosition) const {
  GameObject* top = nullptr;
  for (const GameObject* root : UiRootsInOrder(world_)) {
    if (!root->activeInHierarchy()) continue;
    root->Visit(false, [&](const GameObject& go) {
      if (const Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->enabled())
        Search(go, *canvas, screenPosition, top);
      return true;
    });
  }
  return top;
}

void UiInput::AfterInput() {
  for (const Touch& touch : world_.input().touches()) {
    if (touch.phase == TouchPhase::Began) {
      Down(touch);
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      Up(touch);
    }
  }
}

void UiInput::Down(const Touch& touch) {
  GameObject* target = RaycastTarget(touch.position);
  if (!target) return;
  Press press{touch.fingerId, Nearest<EventTrigger>(target), Nearest<Button>(target)};
  if (press.button && press.button->interactable()) {
    ++press.button->presses_;
    press.holdsButton = true;
  }
  presses_.push_back(press);
  if (press.trigger) press.trigger->onPointerDown.Invoke();
}

void UiInput::Up(const Touch& touch) {
  Press press;
  bool found = false;
  for (auto it = presses_.begin(); it != presses_.end(); ++it) {
    if (it->fingerId == touch.fingerId) {
      press = *it;
      presses_.erase(it);
      found = true;
      break;
    }
  }
  if (!found) return;
  // A button that was switched off meanwhile has forgotten its presses.
  if (Button* button = press.button.get(); press.holdsButton && button && button->presses_ > 0)
    --button->presses_;
  if (press.trigger) press.trigger->onPointerUp.Invoke();
  if (touch.phase == TouchPhase::Canceled) return;

  // The pointer-up listeners may have changed the UI; the click goes by what is under the
  // finger now.
  GameObject* target = RaycastTarget(touch.position);
  if (!target) return;
  if (EventTrigger* trigger = press.trigger.get();
      trigger && Nearest<EventTrigger>(target) == trigger)
    trigger->onPointerClick.Invoke();
  if (Button* button = press.button.get();
      button && button->interactable() && Nearest<Button>(target) == button)
    button->onClick.Invoke();
}

}  // namespace Platform
