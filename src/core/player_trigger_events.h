#pragma once

#include "platform/signal/signal.h"

namespace Platform {
class Collider;
}

namespace Quillfen::Core {

// The trigger volumes the character enters and leaves, for the components beside it that
// act on them (the stack takes from a production area it stands in).
class PlayerTriggerEvents {
 public:
  virtual Platform::Signal<Platform::Collider&>& TriggerEntered() = 0;
  virtual Platform::Signal<Platform::Collider&>& TriggerExited() = 0;

 protected:
  ~PlayerTriggerEvents() = default;
};

}  // namespace Quillfen::Core
