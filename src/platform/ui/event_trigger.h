#pragma once

#include <functional>

#include "platform/content/reflect.h"
#include "platform/signal/signal.h"

namespace Platform {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick };

// Passes the pointer events of its object (or of a raycast target below it) to listeners;
// usually added by code at run time. Every pointer down is answered by one pointer up for as
// long as the trigger exists, also when its object was hidden meanwhile, so whatever a press
// switched on is switched off again.
class EventTrigger : public Reflect<EventTrigger> {
 public:
  static constexpr const char* kTypeName = "EventTrigger";
  static void Describe(Fields<EventTrigger>& f);

  Signal<> onPointerDown;
  Signal<> onPointerUp;
  Signal<> onPointerClick;

  Signal<>& Event(EventTriggerType type);
  ListenerId AddListener(EventTriggerType type, std::function<void()> listener) {
    return Event(type).AddListener(std::move(listener));
  }
};

}  // namespace Platform
