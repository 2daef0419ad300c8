#pragma once

#include <functional>

#include "platform/scene/ref.h"
#include "platform/signal/signal.h"

namespace Platform {
class Object;
}
namespace Quillfen::ThirdPersonModule {
class PlayerController;
}

namespace Quillfen::Core {

class AreaArrowController;

// What the pieces of a level (dominoes, the stack, the character, the guide arrows) need of
// the running level, so they reach the level selector without including it. The selector is
// the only implementation; `instance` is the selector while one is awake.
class LevelSession {
 public:
  static LevelSession* instance;

  // The level's character, or null before one has been found.
  virtual ThirdPersonModule::PlayerController* Player() const = 0;
  // A level is running and its character is not stopped.
  virtual bool PlayerPlaying() const = 0;
  virtual Platform::Signal<>& LevelLoaded() = 0;
  // Calls `onEnd` at the end of every level, completed or failed, while `owner` lives.
  virtual void ListenToEveryLevelEnd(Platform::Object& owner, std::function<void()> onEnd) = 0;
  // The arrow becomes the character's waiting mission and the view swings to its camera.
  virtual void StartMission(AreaArrowController& arrow) = 0;
  virtual void EndMission(AreaArrowController& arrow) = 0;

 protected:
  ~LevelSession() = default;
};

}  // namespace Quillfen::Core
