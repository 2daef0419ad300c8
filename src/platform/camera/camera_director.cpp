/*
 * LateUpdate compares the active virtual camera with shown_, starts a blend or cuts when they
 * differ, and then applies either the target's pose or a mix of fromPose_ and that pose. The blend
 * state lives in the members, so it carries over from frame to frame.
 */
#include "platform/camera/camera_director.h"

#include "platform/camera/camera.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"

namespace Platform {

void CameraDirector::Describe(Fields<CameraDirector>& f) {
  f.field("defaultBlend", &CameraDirector::defaultBlend)
      .field("blendEase", &CameraDirector::blendEase);
}

VirtualCamera* CameraDirector::ActiveVirtualCamera() const {
  VirtualCamera* best = nullptr;
  // The list runs from the first enabled to the last, so >= lets the later of two equals win.
  for (VirtualCamera* camera : VirtualCamera::Live(world()))
    if (!best || camera->priority >= best->priority) best = camera;
  return best;
}

CameraPose CameraDirector::CurrentPose() const {
  const Camera* camera = GetComponent<Camera>();
  return {transform().position(), transform().rotation(), camera ? camera->fieldOfView : 60.0f};
}

void CameraDirector::Apply(const CameraPose& pose) {
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

void CameraDirector::LateUpdate() {
  VirtualCamera* active = ActiveVirtualCamera();
  if (!active) {
    // Nothing to show: the view stays where it is and the next camera is cut to.
    shown_ = nullptr;
    blending_ = false;
    return;
  }
  if (active != shown_.get()) {
    // An empty shown_, as on the first frame or after the old camera was destroyed, leaves nothing
    // to blend from and cuts.
    if (shown_ && defaultBlend > 0) {
      // Cut short in mid-blend, the view matches no single camera, so the new blend starts from
      // the fixed pose captured below.
      blendFrom_ = blending_ ? nullptr : shown_;
      fromPose_ = CurrentPose();
      blendElapsed_ = 0;
      blending_ = true;
    } else {
      blending_ = false;
    }
    shown_ = active;
  }
  const CameraPose target = active->Pose();
  if (!blending_) {
    Apply(target);
    return;
  }
  // The camera being left keeps moving while it fades out, as long as it exists.
  if (VirtualCamera* from = blendFrom_.get()) fromPose_ = from->Pose();
  blendElapsed_ += world().time().deltaTime;
  // Leaving here keeps the ratio below 1 and avoids dividing by a defaultBlend of 0.
  if (blendElapsed_ >= defaultBlend) {
    blending_ = false;
    Apply(target);
    return;
  }
  // At 1 of 2 seconds the ratio is 0.5 and InOutSine gives 0.5, so a field of view going from 60
  // to 40 stands at 50.
  const float t = Evaluate(blendEase, blendElapsed_ / defaultBlend);
  Apply({LerpUnclamped(fromPose_.position, target.position, t),
         Slerp(fromPose_.rotation, target.rotation, t),
         fromPose_.fieldOfView + (target.fieldOfView - fromPose_.fieldOfView) * t});
}

}  // namespace Platform
