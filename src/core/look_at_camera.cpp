/*
 * Turns the object by the active virtual camera. The director is looked up at Start and at each
 * enable, and the rotation is redone every Update while `update` is set. Without a director or an
 * active camera the rotation stays as it was.
 */
#include "core/look_at_camera.h"

#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

namespace Quillfen::Core {

using namespace Platform;

void LookAtCamera::Describe(Fields<LookAtCamera>& f) {
  f.field("lookWorldUp", &LookAtCamera::lookWorldUp).field("update", &LookAtCamera::update);
}

void LookAtCamera::FindDirector() {
  cameraDirector = world().FindObjectOfType<CameraDirector>();
  FixRotation();
}

void LookAtCamera::Start() { FindDirector(); }

void LookAtCamera::OnEnable() { FindDirector(); }

void LookAtCamera::Update() {
  if (update) FixRotation();
}

void LookAtCamera::FixRotation() {
  if (!cameraDirector) return;
  const VirtualCamera* camera = cameraDirector->ActiveVirtualCamera();
  if (!camera) return;
  transform().LookAt(camera->transform().position(), lookWorldUp);
  // LookAt points the forward axis at the camera; the half turn about the object's own y axis
  // reverses it.
  transform().Rotate({0, 180, 0}, Space::Self);
}

}  // namespace Quillfen::Core
