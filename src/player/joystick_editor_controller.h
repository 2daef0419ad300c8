#pragma once

#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/signal/signal.h"

namespace Quillfen::JoystickModule {

// Sits beside the joystick in the content; it has no behaviour of its own.
class JoystickEditorController : public Platform::Reflect<JoystickEditorController> {
 public:
  static constexpr const char* kTypeName = "JoystickEditorController";
  static void Describe(Platform::Fields<JoystickEditorController>&) {}
};

}  // namespace Quillfen::JoystickModule
