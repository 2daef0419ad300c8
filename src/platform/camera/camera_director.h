#pragma once

#include "platform/camera/virtual_camera.h"
#include "platform/content/reflect.h"
#include "platform/math/ease.h"

namespace Platform {

// Sits on the main camera's object and shows the active virtual camera: each frame, after the
// frame callbacks, it moves its own transform (and its Camera's field of view) to that
// camera's pose. When the active camera changes it blends from what it showed to the new
// camera over defaultBlend seconds of game time; a change during a blend starts a new blend
// from the view of that moment.
class CameraDirector : public Reflect<CameraDirector> {
 public:
  static constexpr const char* kTypeName = "CameraDirector";
  static void Describe(Fields<CameraDirector>& f);

  float defaultBlend = 2;  // seconds; 0 cuts
  Ease blendEase = Ease::InOutSine;

  // The live virtual camera of highest priority; among equals the one enabled last. Worked
  // out when asked, so a priority raised a moment ago counts at once.
  VirtualCamera* ActiveVirtualCamera() const;
  bool IsBlending() const { return blending_; }

  void LateUpdate() override;

 private:
  CameraPose CurrentPose() const;
  void Apply(const CameraPose& pose);

  Ref<VirtualCamera> shown_;
  Ref<VirtualCamera> blendFrom_;  // empty when the blend starts from a still view
  CameraPose fromPose_;
  float blendElapsed_ = 0;
  bool blending_ = false;
};

}  // namespace Platform
