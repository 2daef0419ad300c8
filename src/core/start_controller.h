#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class Slider;
}

namespace Quillfen::Core {

// The start scene: fills the loading bar, brings up the social, ads and
// analytics services and a second later hands over to the main scene.
class StartController : public Platform::Reflect<StartController> {
 public:
  static constexpr const char* kTypeName = "StartController";
  // The scene the game starts on, which it is in, and the one it hands over to.
  static constexpr const char* kStartScene = "Scenes/Start";
  static constexpr const char* kMainScene = "Scenes/Main";
  static void Describe(Platform::Fields<StartController>& f);

  Platform::Ref<Platform::Slider> slider;

  void Awake() override;
  void Start() override;

  // Callbacks handed to the social service.
  void InitCallback();
  void OnHideGame(bool isGameShown);

 private:
  Platform::Routine LoadMain();
};

}  // namespace Quillfen::Core
