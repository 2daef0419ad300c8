/*
 * Lists the button's fields by name and picks its tint from its current state.
 */
#include "platform/ui/button.h"

#include "platform/content/fields.h"

namespace Platform {

void Button::Describe(Fields<Button>& f) {
  f.field("interactable", &Button::interactable_)
      .field("onClick", &Button::onClick)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor);
}

Rgba Button::tint() const {
  // Tested first because pressed() is also false on a non-interactable button, which would
  // otherwise get normalColor.
  if (!interactable_) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

}  // namespace Platform
