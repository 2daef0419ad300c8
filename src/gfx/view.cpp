#include "gfx/view.h"

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"

namespace Quillfen::Gfx {

using namespace Platform;

Vec3 View::WorldToPixel(Vec3 world) const {
  const Vec3 inView = view * world;
  const Vec3 ndc = projection * inView;
  return {(ndc.x + 1) * 0.5f * static_cast<float>(width),
          (ndc.y + 1) * 0.5f * static_cast<float>(height), inView.z};
}

const Camera* MainCamera(const World& world) {
  // The first enabled camera with a director, else the first enabled one; the walk ends at
  // the director's, which comes early, so a level full of objects is not searched each frame.
  const Camera* first = nullptr;
  const Camera* directed = nullptr;
  world.VisitAll(false, [&](const GameObject& go) {
    for (const Camera* camera : go.GetComponents<Camera>()) {
      if (!camera->enabled()) continue;
      if (camera->GetComponent<CameraDirector>()) {
        directed = camera;
        return false;
      }
      if (!first) first = camera;
    }
    return true;
  });
  return directed ? directed : first;
}

View MakeView(const World& world, int width, int height, Vec3 shake) {
  View v;
  v.width = width > 0 ? width : 1;
  v.height = height > 0 ? height : 1;
  const Camera* camera = MainCamera(world);
  if (!camera) return v;
  v.hasCamera = true;
  v.rotation = camera->transform().rotation();
  v.eye = camera->transform().position() + v.rotation * shake;
  v.background = camera->backgroundColor;
  v.view = Inverse(TRS(v.eye, v.rotation, Vec3::One()));
  v.projection = camera->ProjectionMatrix(static_cast<float>(v.width) / v.height);
  v.viewProjection = v.projection * v.view;
  return v;
}

}  // namespace Quillfen::Gfx
