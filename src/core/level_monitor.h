#pragma once

#include "platform/scene/component.h"

namespace Quillfen::Core {

// The component that watches a level's chains; every domino tells it when it starts to fall.
class LevelMonitor : public Platform::Component {
 public:
  virtual void CheckDominosCompleted() = 0;
};

}  // namespace Quillfen::Core
