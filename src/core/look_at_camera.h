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

// Keeps an object turned toward whichever virtual camera is showing the scene
// (its forward axis pointing away from the camera, so a label reads the right way).
class LookAtCamera : public Platform::Reflect<LookAtCamera> {
 public:
  static constexpr const char* kTypeName = "LookAtCamera";
  static void Describe(Platform::Fields<LookAtCamera>& f);

  Platform::Vec3 lookWorldUp{0, 1, 0};
  bool update = true;
  Platform::Ref<Platform::CameraDirector> cameraDirector;

  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void FindDirector();
  void FixRotation();
};

}  // namespace Quillfen::Core
