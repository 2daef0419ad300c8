#pragma once

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"

namespace Platform {
class CameraDirector;
class SpriteRenderer;
class Collider;
}  // namespace Platform

namespace Quillfen::Core {

// Tints a floor sprite while the player stands in the object's trigger volume.
class SpriteHoverController : public Platform::Reflect<SpriteHoverController> {
 public:
  static constexpr const char* kTypeName = "SpriteHoverController";
  static void Describe(Platform::Fields<SpriteHoverController>& f);

  Platform::Ref<Platform::SpriteRenderer> spriteRenderer;
  Platform::Rgba hoverColor;
  Platform::Rgba defaultColor;

  void Awake() override;
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;
};

}  // namespace Quillfen::Core
