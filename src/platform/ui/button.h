#pragma once

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/signal/signal.h"

namespace Platform {

// A pressable control: a touch that goes down on it (or on a raycast target below it) and is
// released over it again clicks it, if it is interactable at that moment. The renderer tints
// the object's graphic with tint().
class Button : public Reflect<Button> {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Describe(Fields<Button>& f);

  Signal<> onClick;
  Rgba normalColor{1, 1, 1, 1};
  Rgba pressedColor{0.78f, 0.78f, 0.78f, 1};
  Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // A finger that went down on this interactable button is still down.
  bool pressed() const { return interactable_ && presses_ > 0; }
  Rgba tint() const;

  void OnDisable() override { presses_ = 0; }

 private:
  friend class UiInput;
  bool interactable_ = true;
  int presses_ = 0;  // fingers holding it
};

}  // namespace Platform
