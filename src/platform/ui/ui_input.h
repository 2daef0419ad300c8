#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace Platform {

class Button;
class EventTrigger;

// Turns the frame's touches into pointer events on the UI, before any frame callback runs.
//
// A touch that begins goes down on the topmost raycast target under it: the last one in
// hierarchy order, with the canvases in the order they are found. The press reaches the
// nearest enabled EventTrigger and the nearest enabled Button on that object or its
// ancestors. Its release sends pointer-up to that same trigger, then a click to the trigger
// and to the button that the finger is released over again, the button only if it is still
// interactable. A cancelled touch sends pointer-up and no click. Only active, enabled objects
// under active, enabled canvases take part; moving a finger does nothing until it lifts.
class UiInput : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Ui; }
  explicit UiInput(World& world) : world_(world) {}

  void AfterInput() override;

  // The topmost raycast target at a screen position, or null.
  GameObject* RaycastTarget(Vec2 screenPosition) const;
  // For hosts and controls that must not react to a touch meant for the UI.
  bool IsOverUi(Vec2 screenPosition) const { return RaycastTarget(screenPosition) != nullptr; }

 private:
  struct Press {
    int fingerId = 0;
    Ref<EventTrigger> trigger;
    Ref<Button> button;
    bool holdsButton = false;  // counted in the button's pressed state
  };

  void Down(const Touch& touch);
  void Up(const Touch& touch);

  World& world_;
  std::vector<Press> presses_;  // fingers that went down on the UI and are still down
};

}  // namespace Platform
