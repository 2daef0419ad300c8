#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class VirtualCamera;
}

namespace Quillfen::Core {

// A guide arrow over a place the player should go, with a camera that shows
// that place. Activated, it shows at once; after its delay it becomes the
// player's waiting mission and swings the view to its camera for a moment.
class AreaArrowController : public Platform::Reflect<AreaArrowController> {
 public:
  static constexpr const char* kTypeName = "AreaArrowController";
  static void Describe(Platform::Fields<AreaArrowController>& f);

  float delay = 1;
  Platform::Ref<Platform::VirtualCamera> virtualCamera;

  void Activate();
  void Completed();

 private:
  Platform::Routine DelayCoroutine();
};

}  // namespace Quillfen::Core
