#pragma once

#include <functional>

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/signal/signal.h"

namespace Platform {
class CameraDirector;
class VirtualCamera;
class Slider;
class Text;
class FeedbackPlayer;
}  // namespace Platform

namespace Quillfen::Core {
class AreaArrowController;
}
namespace Quillfen::ThirdPersonModule {
class PlayerController;
}

namespace Quillfen::LevelModule {

// The level's caption, "Level {0}" with the level's number counted from 1.
inline constexpr const char* kCaptionKey = "hud.level";

// A label that shows the saved level number, counting from 1.
class LevelText : public Platform::Reflect<LevelText> {
 public:
  static constexpr const char* kTypeName = "LevelText";
  static void Describe(Platform::Fields<LevelText>& f);

  int currentLevel = 0;
  Platform::Ref<Platform::Text> text;

  void Awake() override;
  void OnEnable() override;

 private:
  void LoadGame();
  void Show();
};

}  // namespace Quillfen::LevelModule
