#pragma once

#include "platform/content/reflect.h"
#include "platform/math/ease.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace Platform {
class Text;
class TextMesh;
}  // namespace Platform

namespace Quillfen::Core {

// The floating "+1" a falling domino shows: it rises, and only when its
// animation is over does it pay its amount into the balance.
class OnePointController : public Platform::Reflect<OnePointController> {
 public:
  static constexpr const char* kTypeName = "OnePointController";
  static void Describe(Platform::Fields<OnePointController>& f);

  Platform::Vec3 animationDirection{0, 1, 0};
  float animationDuration = 0.6f;
  Platform::Ease easeSettings = Platform::Ease::OutQuad;
  Platform::Ref<Platform::TextMesh> text;

  void ShowPoint(Platform::Vec3 pos, int amount);
  Platform::Routine ShowPointEnumarator(int amount);
};

}  // namespace Quillfen::Core
