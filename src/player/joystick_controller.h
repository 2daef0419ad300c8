#pragma once

#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"
#include "platform/signal/signal.h"

namespace Platform {
class UiRect;
}

namespace Quillfen::JoystickModule {

// A floating, invisible joystick: where a finger lands becomes the stick's
// anchor; while it stays down the offset from the anchor, scaled so that the
// stick's radius gives length 1, is reported once per physics step. A finger
// dragged past the radius pulls the anchor along behind it. The stick is sized
// from the screen's shorter side, and again whenever that changes. While time
// stands still (the game is paused) it holds no touch and takes none.
//
// While a finger is held it shows the stick on a canvas of its own below its object: the base
// where the anchor is, the knob under the finger as far as the rim, two ordinary UI images.
class JoystickController : public Platform::Reflect<JoystickController> {
 public:
  static constexpr const char* kTypeName = "JoystickController";
  static void Describe(Platform::Fields<JoystickController>& f);

  struct InputTouch {
    int touchId = 0;
    Platform::Vec3 firstInputPos;
    Platform::Vec3 presentInputPos;
    Platform::Vec3 direction;
  };

  std::string joystickBig;  // the sprites of the stick's base and of its knob
  std::string joystickSmall;
  Platform::Signal<> OnTouchBegan;
  Platform::Signal<> OnTouchEnd;
  Platform::Signal<Platform::Vec3> OnTouchMove;
  float jostickBigSize = 0;
  float jostickSmallSize = 0;
  std::vector<InputTouch> touches;
  bool blocked = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void FitScreen();
  void BuildStick();
  // Shows the stick where the held finger has it this frame, or hides it.
  void ShowStick();
  void ResetTouches() { touches.clear(); }
  void EndTouch();
  bool CanAct() const;

  int fittedSide_ = -1;                        // the screen side the sizes were taken from
  Platform::Ref<Platform::GameObject> stick_;  // the stick's canvas, shown while a finger is held
  Platform::Ref<Platform::UiRect> base_, knob_;
};

}  // namespace Quillfen::JoystickModule
