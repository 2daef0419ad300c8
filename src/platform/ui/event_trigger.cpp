/*
 * Lists the trigger's three signals by name and maps an event type to its signal.
 */
#include "platform/ui/event_trigger.h"

#include "platform/content/fields.h"

namespace Platform {

void EventTrigger::Describe(Fields<EventTrigger>& f) {
  f.field("onPointerDown", &EventTrigger::onPointerDown)
      .field("onPointerUp", &EventTrigger::onPointerUp)
      .field("onPointerClick", &EventTrigger::onPointerClick);
}

// Returns a reference, so listeners join the trigger's own signal; types other than down and up
// get onPointerClick.
Signal<>& EventTrigger::Event(EventTriggerType type) {
  if (type == EventTriggerType::PointerDown) return onPointerDown;
  if (type == EventTriggerType::PointerUp) return onPointerUp;
  return onPointerClick;
}

}  // namespace Platform
